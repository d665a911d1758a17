#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The most a request line and its headers may take, and how many header fields they may have.
// Anything larger is refused before it can make the service hold more memory.
constexpr std::size_t MAX_HEAD_BYTES = 8192;
constexpr std::size_t MAX_HEADER_FIELDS = 64;

// What the service needs of a request head; every other header (Range included) is ignored.
struct RequestHead {
    std::string method;
    std::string path;  // the target without its query
    std::optional<std::size_t> content_length;
    bool chunked = false;
    bool keep_alive = true;
    bool expects_continue = false;

    bool has_body() const { return chunked || content_length.value_or(0) > 0; }
};

// A head read from the start of a connection's bytes: not all there yet, complete, or refused
// with an HTTP status and the reason.
struct HeadParse {
    enum class Outcome { incomplete, complete, refused };
    Outcome outcome = Outcome::incomplete;
    RequestHead head;
    std::size_t head_bytes = 0;  // with the empty line that ends it
    int status = 0;
    std::string error;
};

HeadParse parse_request_head(std::string_view bytes);
