/*
 * Decides from a parsed head alone whether the request is refused. check_head tests the method,
 * then the target, then the fields, and the first failure is returned, so an unknown method
 * without a Host gives 501, not 400. The head is only read and nothing is kept between calls. Once
 * check_head has passed a head, target_path is sure to give a path for that same target.
 */
#include "http_head_checks.h"

#include <algorithm>
#include <array>
#include <boost/beast/core/string.hpp>

namespace http = boost::beast::http;

namespace {

constexpr std::array<std::string_view, 9> KNOWN_METHODS{"GET",     "HEAD",  "POST",  "PUT",    "DELETE",
                                                        "OPTIONS", "PATCH", "TRACE", "CONNECT"};

// The result is a view into the caller's text, which must outlive it; text of blanks alone gives
// an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// NUL, DEL, a bare CR or LF, any C0 control but tab: never part of a field value.
bool has_control(std::string_view value) {
    // Taking each byte as unsigned keeps 0x80 and above from turning negative and falling below
    // 0x20.
    return std::any_of(value.begin(), value.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

std::optional<HeadRefusal> check_fields(const RequestHeader& head) {
    std::size_t fields = 0;
    std::size_t hosts = 0;
    std::size_t codings = 0;
    for (const auto& field : head) {
        // Counted before the test, so field 64 passes and field 65 is refused.
        if (++fields > MAX_HEADER_FIELDS) return HeadRefusal{431, "too many header fields"};
        const std::string_view value = field.value();
        if (has_control(value)) return HeadRefusal{400, "control character in a header field"};
        if (field.name() == http::field::host) ++hosts;
        if (field.name() == http::field::transfer_encoding) ++codings;
    }
    // HTTP/1.1 needs exactly one Host; HTTP/1.0 may leave it out but not repeat it.
    if (hosts > 1 || (hosts == 0 && head.version() >= 11)) return HeadRefusal{400, "a request needs one Host field"};
    if (codings > 0) {
        // This reads one field's value; the count below refuses repeats, so no second value goes
        // unread.
        const auto coding = head[http::field::transfer_encoding];
        // Only chunked is spoken; a body whose end cannot be found is refused.
        if (codings > 1 || head.version() < 11 ||
            !boost::beast::iequals(trimmed(coding), "chunked")) {
            return HeadRefusal{400, "unsupported Transfer-Encoding"};
        }
    }
    const auto expect = head.find(http::field::expect);
    if (expect != head.end() &&
        !boost::beast::iequals(trimmed(expect->value()), "100-continue")) {
        return HeadRefusal{417, "unsupported Expect"};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> target_path(std::string_view target) {
    if (target.empty()) return std::nullopt;
    if (target.front() != '/') {
        // Absolute form: scheme "://" authority, then the path (or none, meaning "/").
        const auto scheme_end = target.find("://");
        const std::string_view scheme = target.substr(0, scheme_end);
        if (scheme_end == std::string_view::npos ||
            !(boost::beast::iequals(scheme, "http") || boost::beast::iequals(scheme, "https"))) {
            return std::nullopt;
        }
        const auto path_start = target.find_first_of("/?", scheme_end + 3);
        if (path_start == scheme_end + 3) return std::nullopt;
        target = path_start == std::string_view::npos ? std::string_view("/") : target.substr(path_start);
        if (target.front() == '?') return std::string("/");
    }
    return std::string(target.substr(0, target.find('?')));
}

std::optional<HeadRefusal> check_head(const RequestHeader& head) {
    const auto method = head.method_string();
    if (std::find(KNOWN_METHODS.begin(), KNOWN_METHODS.end(), method) == KNOWN_METHODS.end()) {
        return HeadRefusal{501, "method not implemented"};
    }
    if (!target_path(head.target())) return HeadRefusal{400, "malformed request target"};
    return check_fields(head);
}
