#include "http_routes.h"

#include <boost/beast/core/string.hpp>

std::string_view HttpRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (boost::beast::iequals(field, name)) return value;
    }
    return {};
}

HttpRoutes& HttpRoutes::add(std::string method, std::string path, HttpHandler handler, HandlerRuns runs,
                            HttpAdmission admit) {
    routes_.push_back({std::move(method), std::move(path), std::move(handler), runs, std::move(admit)});
    return *this;
}

const HttpRoutes::Route* HttpRoutes::find(std::string_view method, std::string_view path, HttpReply& refused) const {
    const std::string_view wanted = method == "HEAD" ? "GET" : method;
    std::string allowed;
    for (const Route& route : routes_) {
        if (route.path != path) continue;
        if (route.method == wanted) return &route;
        allowed += allowed.empty() ? "" : ", ";
        allowed += route.method == "GET" ? "GET, HEAD" : route.method;
    }
    if (allowed.empty()) {
        refused = refuse(404, "not found");
    } else {
        refused = refuse(405, "method not allowed");
        refused.headers.emplace_back("Allow", allowed);
    }
    return nullptr;
}
