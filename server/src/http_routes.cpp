/*
 * Finds the route for a method and path by trying the table in the order routes were added; the
 * first match of both wins. The built-in pages are asked only when no table path matches. What is
 * left becomes 404, or 405 when the path exists under other methods.
 */
#include "http_routes.h"

#include <boost/beast/core/string.hpp>

#include "web_pages.h"

// The view points into this request's headers and is good only while they stay unchanged.
std::string_view HttpRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (boost::beast::iequals(field, name)) return value;
    }
    return {};
}

// Adding may move the stored routes, so pointers from find() don't outlive a later add().
HttpRoutes& HttpRoutes::add(std::string method, std::string path, HttpHandler handler, HandlerRuns runs,
                            HttpAdmission admit) {
    routes_.push_back({std::move(method), std::move(path), std::move(handler), runs, std::move(admit)});
    return *this;
}

namespace {

bool path_matches(std::string_view pattern, std::string_view path) {
    const auto star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == path;
    const std::string_view before = pattern.substr(0, star);
    const std::string_view after = pattern.substr(star + 1);
    if (path.size() <= before.size() + after.size() || !path.starts_with(before) || !path.ends_with(after)) return false;
    const std::string_view segment = path.substr(before.size(), path.size() - before.size() - after.size());
    return segment.find('/') == std::string_view::npos;
}

}  // namespace

const HttpRoutes::Route* HttpRoutes::find(std::string_view method, std::string_view path, HttpReply& refused) const {
    const std::string_view wanted = method == "HEAD" ? "GET" : method;
    std::string allowed;
    for (const Route& route : routes_) {
        if (!path_matches(route.path, path)) continue;
        if (route.method == wanted) return &route;
        allowed += allowed.empty() ? "" : ", ";
        allowed += route.method == "GET" ? "GET, HEAD" : route.method;
    }
    // The browser's pages, built into the program, answer under paths of their own.
    if (const Route* page = allowed.empty() ? web_page_route(path) : nullptr) {
        if (page->method == wanted) return page;
        allowed = "GET, HEAD";
    }
    if (allowed.empty()) {
        refused = refuse(404, "not found");
    } else {
        refused = refuse(405, "method not allowed");
        // Added after refuse(), whose result replaces the whole reply.
        refused.headers.emplace_back("Allow", allowed);
    }
    return nullptr;
}
