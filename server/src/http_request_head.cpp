/*
 * Parses a request head from the bytes received so far and keeps no state between calls: on
 * incomplete, the caller comes back with the same bytes plus more and parsing starts over.
 * parse_request_head cuts off lines with next_line, gives the first to read_request_line and the
 * others to read_field, and both fill one RequestHead. Those two return a value only to refuse,
 * which ends the parse at once.
 */
#include "http_request_head.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr std::array<std::string_view, 9> KNOWN_METHODS{"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                                        "OPTIONS", "PATCH",   "TRACE", "CONNECT"};

HeadParse refuse(int status, std::string error) {
    HeadParse parse;
    parse.outcome = HeadParse::Outcome::refused;
    parse.status = status;
    parse.error = std::move(error);
    return parse;
}

// Maps A to Z only, whatever the locale: 'H' (72) becomes 'h' (104), and bytes outside that range
// stay as they are.
std::string lowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// An empty name fails, and so does one with a space in it, so "Host : a" is refused rather than
// trimmed.
bool is_token(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c > 32 && c < 127 && std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) == std::string_view::npos;
    });
}

// True when the comma-separated list holds `token` (compared without case).
bool lists(std::string_view list, std::string_view token) {
    // `token` must be given in lower case. For "Keep-Alive, close" and "close", the first piece
    // ends at comma 10 and differs; the rest, " close", is trimmed and matches.
    while (!list.empty()) {
        const auto comma = list.find(',');
        if (lowercase(trimmed(list.substr(0, comma))) == token) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// Splits off the next line, ended by LF with an optional CR before it.
std::optional<std::string_view> next_line(std::string_view& rest) {
    // Without an LF, `rest` is left untouched.
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::optional<HeadParse> read_request_line(std::string_view line, RequestHead& head, bool& http_1_0) {
    // "GET /a HTTP/1.1" has its spaces at 3 and 6, so the target is the 2 characters from 4. Extra
    // spaces end up inside the target, which is refused for them below.
    const auto first_space = line.find(' ');
    const auto last_space = line.rfind(' ');
    if (first_space == std::string_view::npos || first_space == last_space) {
        return refuse(400, "malformed request line");
    }
    const std::string_view method = line.substr(0, first_space);
    const std::string_view target = line.substr(first_space + 1, last_space - first_space - 1);
    const std::string_view version = line.substr(last_space + 1);
    if (std::find(KNOWN_METHODS.begin(), KNOWN_METHODS.end(), method) == KNOWN_METHODS.end()) {
        return refuse(400, "malformed request line");
    }
    if (target.empty() || target.front() != '/' || target.find(' ') != std::string_view::npos) {
        return refuse(400, "malformed request line");
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(400, "malformed request line");
    head.method = method;
    head.path = target.substr(0, target.find('?'));
    http_1_0 = version == "HTTP/1.0";
    // Only the version's default: read_field may change it later, so the request line has to be
    // read first.
    head.keep_alive = !http_1_0;
    return std::nullopt;
}

std::optional<HeadParse> read_field(std::string_view line, RequestHead& head, bool http_1_0) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) {
        return refuse(400, "malformed header field");
    }
    const std::string name = lowercase(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (name == "content-length") {
        std::size_t length = 0;
        // The number must fill the whole value: "12a" and "5, 5" stop early and are refused, and a
        // number too big for size_t sets `failure`.
        const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (value.empty() || failure != std::errc() || end != value.data() + value.size()) {
            return refuse(400, "malformed Content-Length");
        }
        // A repeat of the same length is accepted: 5 and 5 pass, 5 and 6 do not.
        if (head.content_length && *head.content_length != length) return refuse(400, "conflicting Content-Length");
        head.content_length = length;
    } else if (name == "transfer-encoding") {
        // Only chunked is spoken; a body whose end cannot be found is refused.
        if (lowercase(value) != "chunked" || head.chunked) return refuse(400, "unsupported Transfer-Encoding");
        head.chunked = true;
    } else if (name == "connection") {
        if (lists(value, "close")) head.keep_alive = false;
        // Under HTTP/1.1 a keep-alive token changes nothing, so an earlier close stands.
        if (http_1_0 && lists(value, "keep-alive")) head.keep_alive = true;
    } else if (name == "expect") {
        if (lowercase(value) != "100-continue") return refuse(417, "unsupported Expect");
        head.expects_continue = true;
    }
    return std::nullopt;
}

}  // namespace

HeadParse parse_request_head(const std::string_view received) {
    std::string_view bytes = received;
    // Empty lines before a request are allowed (a client's stray CRLF after a body).
    while (!bytes.empty() && (bytes.front() == '\r' || bytes.front() == '\n')) bytes.remove_prefix(1);
    // Lines are sought only within this window, so a head of exactly 8192 bytes, its empty line
    // included, still fits.
    const std::string_view window = bytes.substr(0, MAX_HEAD_BYTES);
    std::string_view rest = window;
    HeadParse parse;
    bool http_1_0 = false;
    const auto request_line = next_line(rest);
    if (!request_line) {
        // With fewer bytes than the limit the line may still arrive, so `parse` goes back as
        // incomplete.
        return bytes.size() >= MAX_HEAD_BYTES ? refuse(431, "request head is too large") : parse;
    }
    if (auto refused = read_request_line(*request_line, parse.head, http_1_0)) return *refused;
    std::size_t fields = 0;
    for (;;) {
        const auto line = next_line(rest);
        if (!line) {
            // A fresh HeadParse, so the fields read so far don't show in an incomplete result.
            return bytes.size() >= MAX_HEAD_BYTES ? refuse(431, "request head is too large") : HeadParse{};
        }
        if (line->empty()) break;
        if (++fields > MAX_HEADER_FIELDS) return refuse(431, "too many header fields");
        // Folded lines are obsolete and a smuggling risk.
        if (line->front() == ' ' || line->front() == '\t') return refuse(400, "malformed header field");
        if (auto refused = read_field(*line, parse.head, http_1_0)) return *refused;
    }
    // Checked after the loop because the two fields may come in either order.
    if (parse.head.chunked && parse.head.content_length) {
        return refuse(400, "both Content-Length and Transfer-Encoding");
    }
    // `rest` still points into the memory of `received`, so the distance between them is the
    // number of bytes used: 2 stray bytes and a 30-byte head give 32.
    parse.outcome = HeadParse::Outcome::complete;
    // The stray line ends skipped at the start count as part of this head.
    parse.head_bytes = static_cast<std::size_t>(rest.data() - received.data());
    return parse;
}
