/*
 * Builds a whole HTTP/1.1 message as one string: status line, fixed fields, the reply's own
 * fields, then the body.
 */
#include "http_reply.h"

namespace {

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 417: return "Expectation Failed";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Unknown";
    }
}

}  // namespace

std::string serialize_reply(const HttpReply& reply, bool head_only, bool keep_alive) {
    std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + ' ' + reason(reply.status) + "\r\n";
    // Counted in bytes from the full body, so "{}" gives 2 even when head_only leaves the body
    // out.
    bytes += "Content-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers) bytes += name + ": " + value + "\r\n";
    // The second CRLF is the empty line that ends the head, so no field can be added after it.
    bytes += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!head_only) bytes += reply.body;
    return bytes;
}
