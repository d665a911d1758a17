/*
 * Decodes an HTTP chunked body from the bytes received so far, restarting from the first byte on
 * every call. Each pass reads a size line, copies that many bytes and checks the line break after
 * them, until a zero size leads into the trailer. Input that merely stops early is incomplete, so
 * it can be retried with more bytes; broken framing is malformed.
 */
#include "http_chunked_body.h"

#include <charconv>

namespace {

// A chunk-size line is a few hex digits and perhaps extensions; longer ones are refused.
constexpr std::size_t MAX_SIZE_LINE_BYTES = 256;

ChunkedBody ended(ChunkedBody::Outcome outcome) {
    ChunkedBody result;
    result.outcome = outcome;
    return result;
}

}  // namespace

ChunkedBody decode_chunked(std::string_view bytes, std::size_t max_body_bytes) {
    std::string body;
    std::size_t at = 0;
    for (;;) {
        const auto line_end = bytes.find('\n', at);
        if (line_end == std::string_view::npos) {
            // Without a line break more bytes may still help, but only while the line is within
            // its limit.
            return ended(bytes.size() - at > MAX_SIZE_LINE_BYTES ? ChunkedBody::Outcome::malformed
                                                                 : ChunkedBody::Outcome::incomplete);
        }
        if (line_end - at > MAX_SIZE_LINE_BYTES) return ended(ChunkedBody::Outcome::malformed);
        const std::string_view line = bytes.substr(at, line_end - at);
        std::size_t size = 0;
        const auto [end, failure] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
        // A size too big for size_t fails here as well. "1a;x" reads as 26, with the extension
        // ignored.
        if (failure != std::errc() || end == line.data()) return ended(ChunkedBody::Outcome::malformed);
        if (end != line.data() + line.size() && *end != ';' && *end != '\r') {
            return ended(ChunkedBody::Outcome::malformed);
        }
        at = line_end + 1;
        if (size == 0) break;
        // Subtracting avoids the overflow that adding a huge size to the body's length could
        // cause; the body never exceeds the limit, so the difference cannot wrap.
        if (size > max_body_bytes - body.size()) return ended(ChunkedBody::Outcome::too_large);
        // The extra byte guarantees that bytes[at] exists once the data has been skipped.
        if (bytes.size() - at < size + 1) return ended(ChunkedBody::Outcome::incomplete);
        body.append(bytes.substr(at, size));
        at += size;
        // The chunk's data ends with CRLF (a bare LF is tolerated).
        if (bytes[at] == '\r') {
            if (bytes.size() - at < 2) return ended(ChunkedBody::Outcome::incomplete);
            ++at;
        }
        if (bytes[at] != '\n') return ended(ChunkedBody::Outcome::malformed);
        ++at;
    }
    // Trailer fields, ignored, up to the empty line.
    for (;;) {
        const auto line_end = bytes.find('\n', at);
        if (line_end == std::string_view::npos) {
            return ended(bytes.size() - at > MAX_SIZE_LINE_BYTES ? ChunkedBody::Outcome::malformed
                                                                 : ChunkedBody::Outcome::incomplete);
        }
        const bool empty = line_end == at || (line_end == at + 1 && bytes[at] == '\r');
        at = line_end + 1;
        if (empty) break;
    }
    ChunkedBody result;
    result.outcome = ChunkedBody::Outcome::complete;
    result.body = std::move(body);
    // For "4\r\nWiki\r\n0\r\n\r\n" the body is "Wiki" and consumed is 14; bytes after that point
    // are left unread.
    result.consumed = at;
    return result;
}
