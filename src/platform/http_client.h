#pragma once

#include <chrono>
#include <cstddef>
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

// Blocking HTTP and HTTPS requests. The time-out covers the whole request: name lookup,
// connecting, TLS and waiting for the reply. HTTPS always verifies the peer and its host
// name. Redirects are not followed.
class HttpClient {
public:
    static constexpr std::size_t MAX_REPLY_BYTES = 1024 * 1024;

    // Certificates are checked against the system's authorities, or, when ca_file is
    // given, against the authorities in that file alone.
    explicit HttpClient(std::string ca_file = {});

    HttpResponse get(const std::string& url, std::chrono::milliseconds timeout) const;
    HttpResponse post_json(const std::string& url, const std::string& json_body,
                           std::chrono::milliseconds timeout) const;

private:
    std::string ca_file_;
};
