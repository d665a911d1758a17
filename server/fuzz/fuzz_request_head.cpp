// Feeds arbitrary bytes to the request head parser and, after a complete head, the rest to the
// chunked body decoder, as the HTTP layer does with what a connection sends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http_chunked_body.h"
#include "http_request_head.h"

namespace {

constexpr std::size_t MAX_BODY_BYTES = 4096;

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const HeadParse parse = parse_request_head(bytes);
    if (parse.outcome == HeadParse::Outcome::refused) {
        require(parse.status >= 400 && parse.status < 500 && !parse.error.empty());
        return 0;
    }
    if (parse.outcome == HeadParse::Outcome::incomplete) {
        // Line ends before a request do not count; past them, a head is complete or refused at the cap.
        const std::size_t leading = std::min(bytes.find_first_not_of("\r\n"), size);
        require(size - leading < MAX_HEAD_BYTES);
        return 0;
    }
    require(parse.head_bytes <= size && !parse.head.method.empty() && parse.head.path.front() == '/');
    require(!(parse.head.chunked && parse.head.content_length));
    if (parse.head.chunked) {
        const ChunkedBody body = decode_chunked(bytes.substr(parse.head_bytes), MAX_BODY_BYTES);
        require(body.body.size() <= MAX_BODY_BYTES);
        require(body.consumed <= size - parse.head_bytes);
    }
    return 0;
}
