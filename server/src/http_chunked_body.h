#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A chunked body read from the bytes after its head: not all there yet, complete (the decoded
// body and how many bytes it took, trailers included), too large, or malformed.
struct ChunkedBody {
    enum class Outcome { incomplete, complete, too_large, malformed };
    Outcome outcome = Outcome::incomplete;
    std::string body;
    std::size_t consumed = 0;
};

// Stops as soon as the decoded body would pass `max_body_bytes`.
ChunkedBody decode_chunked(std::string_view bytes, std::size_t max_body_bytes);
