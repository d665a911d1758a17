#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

struct HttpResponse {
    long status = 0;
    std::string body;
};

// A request that got no complete reply: no connection, a time-out, a failed certificate
// check, a reply over the size limit. what() says which.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a finished request gives its callback: a reply, or the failure's text (empty on a reply).
struct HttpOutcome {
    HttpResponse response;
    std::string error;
    bool failed() const { return !error.empty(); }
};

struct HttpRequest {
    std::string url;
    std::string json_body;  // the body of a POST
    bool post = false;      // else a GET
    std::chrono::milliseconds timeout{0};

    static HttpRequest get(std::string url, std::chrono::milliseconds timeout) {
        return {std::move(url), {}, false, timeout};
    }
    static HttpRequest post_json(std::string url, std::string body, std::chrono::milliseconds timeout) {
        return {std::move(url), std::move(body), true, timeout};
    }
};

// HTTP and HTTPS requests that run beside the caller's loop: start() returns at once and
// poll() moves every request on without blocking, calling back on the caller's thread.
// The time-out covers the whole request: name lookup, connecting, TLS and waiting for the
// reply. HTTPS always verifies the peer and its host name. Redirects are not followed.
// Dropping the object abandons the requests in flight; their callbacks never run.
class HttpRequests {
public:
    using Callback = std::function<void(const HttpOutcome&)>;
    static constexpr std::size_t MAX_REPLY_BYTES = 1024 * 1024;  // a longer reply fails

    // Certificates are checked against the system's authorities, or, when ca_file is
    // given, against the authorities in that file alone.
    explicit HttpRequests(std::string ca_file = {});
    ~HttpRequests();
    HttpRequests(const HttpRequests&) = delete;
    HttpRequests& operator=(const HttpRequests&) = delete;

    void start(HttpRequest request, Callback done);
    // Sends and reads what can be sent and read now, then calls back for finished requests.
    void poll();
    // Sleeps until a request has something to do, at most for the given time.
    void wait(std::chrono::milliseconds at_most);
    bool busy() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
