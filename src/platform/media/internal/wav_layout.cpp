/*
 * Walks a WAV file's chunks up to the first "data" chunk and works out from the "fmt " chunk
 * before it how the samples are laid out and how large they can become once decoded. The order
 * matters: read_fmt refuses zero channels and a zero block size, and only then does
 * bound_decoded_size divide by them.
 */
#include "platform/media/internal/wav_layout.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t RIFF_HEADER_BYTES = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t CHUNK_HEADER_BYTES = 8;
constexpr std::size_t FMT_MIN_BYTES = 16;
// After the 16 basic bytes come the extension size (2), the valid bits (2) and the channel mask
// (4); the sub-format then starts with an ordinary format tag.
constexpr std::size_t EXTENSIBLE_SUBFORMAT_AT = 24;  // within the fmt chunk

enum Format : std::uint16_t {
    PCM = 0x0001,
    MS_ADPCM = 0x0002,
    IEEE_FLOAT = 0x0003,
    ALAW = 0x0006,
    MULAW = 0x0007,
    IMA_ADPCM = 0x0011,
    EXTENSIBLE = 0xFFFE,
};

// Little-endian, taken from the last byte down so that it ends up highest: 44 AC 00 00 gives
// 0xAC44, or 44100. A count above 4 would not fit the result.
std::uint32_t le(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct Chunk {
    std::size_t offset;
    std::size_t size;
};

WavLayout read_fmt(std::string_view fmt) {
    if (fmt.size() < FMT_MIN_BYTES)
        throw std::runtime_error("a WAV \"fmt \" chunk of " + std::to_string(fmt.size()) + " bytes");
    WavLayout layout{};
    layout.format = static_cast<std::uint16_t>(le(fmt, 0, 2));
    layout.channels = static_cast<std::uint16_t>(le(fmt, 2, 2));
    layout.rate = le(fmt, 4, 4);
    layout.block_align = static_cast<std::uint16_t>(le(fmt, 12, 2));
    layout.bits = static_cast<std::uint16_t>(le(fmt, 14, 2));
    // An extensible chunk too short to hold the sub-format keeps its 0xFFFE tag, which
    // bound_decoded_size then refuses as unknown.
    if (layout.format == EXTENSIBLE && fmt.size() >= EXTENSIBLE_SUBFORMAT_AT + 2) {
        layout.format = static_cast<std::uint16_t>(le(fmt, EXTENSIBLE_SUBFORMAT_AT, 2));
    }
    if (layout.channels == 0 || layout.rate == 0 || layout.block_align == 0) {
        throw std::runtime_error("a WAV file without a usable format");
    }
    return layout;
}

// Plain samples per compressed block, at most: four bits a sample, plus the block header's.
std::uint64_t adpcm_frames_per_block(const WavLayout& layout) {
    // Counts the block header's bytes as samples too, so it errs upwards: a mono block of 256
    // bytes gives 514.
    return std::uint64_t{layout.block_align} * 2 / layout.channels + 2;
}

void bound_decoded_size(WavLayout& layout) {
    // Rounded up so that a cut-off last block counts as a full one: 600 bytes in blocks of 256
    // make 3.
    const std::uint64_t blocks = (layout.data_bytes + layout.block_align - 1) / layout.block_align;
    std::uint64_t frames = 0;
    std::uint64_t sample_bytes = 0;
    switch (layout.format) {
        case PCM:
        case IEEE_FLOAT:
            frames = layout.data_bytes / layout.block_align;
            // Odd depths take whole bytes, so 12 bits need 2.
            sample_bytes = layout.bits == 24 ? 4 : (layout.bits + 7) / 8;  // 24 bits are widened to 32
            break;
        case ALAW:
        case MULAW:
            frames = layout.data_bytes / layout.block_align;
            // These codes expand to 16-bit samples.
            sample_bytes = 2;
            break;
        case MS_ADPCM:
        case IMA_ADPCM:
            frames = blocks * adpcm_frames_per_block(layout);
            sample_bytes = 2;
            break;
        default:
            throw std::runtime_error("a WAV format the decoder does not know (" + std::to_string(layout.format) + ")");
    }
    layout.frames_bound = frames;
    // Cannot overflow: for PCM, fewer than 2^32 frames, fewer than 2^16 channels and at most 2^13
    // bytes a sample stay below 2^61.
    layout.decoded_bytes_bound = frames * layout.channels * sample_bytes;
}

}  // namespace

WavLayout read_wav_layout(std::string_view file) {
    if (file.size() < RIFF_HEADER_BYTES || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE") {
        throw std::runtime_error("not a RIFF WAVE file");
    }
    std::optional<Chunk> fmt;
    std::size_t at = RIFF_HEADER_BYTES;
    for (;;) {
        // `at` never exceeds the file's size here, so the unsigned subtraction cannot wrap.
        if (file.size() - at < CHUNK_HEADER_BYTES) throw std::runtime_error("a WAV file without a \"data\" chunk");
        const std::string_view id = file.substr(at, 4);
        const std::size_t size = le(file, at + 4, 4);
        const std::size_t left = file.size() - at - CHUNK_HEADER_BYTES;
        if (size > left) {
            throw std::runtime_error("a WAV chunk \"" + std::string(id) + "\" of " + std::to_string(size) +
                                     " bytes with " + std::to_string(left) + " left in the file");
        }
        const Chunk chunk{at + CHUNK_HEADER_BYTES, size};
        // A later "fmt " chunk replaces an earlier one; chunks with other names are stepped over.
        if (id == "fmt ") fmt = chunk;
        if (id == "data") {
            if (!fmt) throw std::runtime_error("a WAV \"data\" chunk before its \"fmt \" chunk");
            WavLayout layout = read_fmt(file.substr(fmt->offset, fmt->size));
            layout.data_offset = chunk.offset;
            layout.data_bytes = chunk.size;
            bound_decoded_size(layout);
            return layout;
        }
        at = chunk.offset + size + (size & 1);  // chunks are padded to even sizes
        // An odd-sized last chunk without its pad byte puts `at` one past the end, which would
        // wrap the subtraction at the top of the loop.
        if (at > file.size()) throw std::runtime_error("a WAV file without a \"data\" chunk");
    }
}
