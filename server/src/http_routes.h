#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A whole request as a route's handler sees it.
struct HttpRequest {
    std::string method;
    std::string path;  // the target's path, without query, in origin form
    std::string query;  // what follows the first '?' of the target, "" when nothing
    std::string body;
    std::string client;  // the client's address (client_address.h), for limits and logs
    std::vector<std::pair<std::string, std::string>> headers;

    // The first field of that name (any case), "" when there is none.
    std::string_view header(std::string_view name) const;
};

// One reply as the service sends it: a status, extra header fields and a body.
struct HttpReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string content_type = "application/json";
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

// Runs at once on the event thread before a worker takes the request: a reply it returns is the
// answer, so a refused request never waits for a worker.
using HttpAdmission = std::function<std::optional<HttpReply>(const HttpRequest&)>;

// Where a handler runs: on a worker when it may block (store calls), or at once on the event
// thread when it only reads memory.
enum class HandlerRuns { on_worker, at_once };

// The paths the service answers and what each method there does. HEAD is answered wherever
// GET is, with the GET reply's head only.
class HttpRoutes {
public:
    // The reply to a request refused before any handler ran (its status and the reason).
    using Refusal = std::function<HttpReply(int status, const std::string& error)>;

    explicit HttpRoutes(Refusal refusal) : refusal_(std::move(refusal)) {}

    // A "*" in the path stands for one segment: any characters but '/', at least one.
    HttpRoutes& add(std::string method, std::string path, HttpHandler handler,
                    HandlerRuns runs = HandlerRuns::on_worker, HttpAdmission admit = {});

    struct Route {
        std::string method;
        std::string path;
        HttpHandler handler;
        HandlerRuns runs;
        HttpAdmission admit;
    };
    // The route for a request, or nullptr after filling `refused` with 404 or 405 (with Allow).
    const Route* find(std::string_view method, std::string_view path, HttpReply& refused) const;

    HttpReply refuse(int status, const std::string& error) const { return refusal_(status, error); }

private:
    Refusal refusal_;
    std::vector<Route> routes_;
};
