#pragma once

#include "platform/internal.h"

#include <cstdint>
#include <string_view>

// What a WAV file's chunks say about its samples, read without decoding them, so that no
// size field is trusted before it is checked against the file itself.
struct WavLayout {
    std::uint16_t format;  // the format tag, with the extensible form's sub-format resolved
    std::uint16_t channels;
    std::uint32_t rate;  // frames per second
    std::uint16_t block_align;
    std::uint16_t bits;
    std::size_t data_offset;
    std::size_t data_bytes;
    // At most this many frames and bytes once decoded to plain samples.
    std::uint64_t frames_bound;
    std::uint64_t decoded_bytes_bound;
};

// Throws std::runtime_error for a file that is not a RIFF WAVE, has no "fmt " or "data"
// chunk, has a chunk that claims more bytes than the file holds after it, or has a format
// the decoder does not know.
WavLayout read_wav_layout(std::string_view file);
