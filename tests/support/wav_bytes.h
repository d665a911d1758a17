#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wav_detail {

inline std::string le32(std::uint32_t v) {
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
}
inline std::string le16(std::uint16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; }

}  // namespace wav_detail

// The fields of a WAV file's "fmt " and "data" chunks; a size left unset is the true one.
struct WavShape {
    std::uint16_t format = 1;  // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 8;
    std::uint32_t data_bytes = 800;
    std::optional<std::uint32_t> claimed_data_bytes = {};
    std::optional<std::uint32_t> claimed_fmt_bytes = {};
    std::uint16_t block_align() const { return static_cast<std::uint16_t>(channels * ((bits + 7) / 8)); }
};

inline std::string wav_file(const WavShape& shape) {
    using namespace wav_detail;
    const std::string fmt = le16(shape.format) + le16(shape.channels) + le32(shape.rate) +
                            le32(shape.rate * shape.block_align()) + le16(shape.block_align()) + le16(shape.bits);
    std::string data(shape.data_bytes, char(shape.bits == 8 ? 0x80 : 0));
    for (std::size_t i = 0; i < data.size(); i += 7) data[i] = char(i);  // not silence, for the resampler
    return "RIFF" + le32(static_cast<std::uint32_t>(36 + data.size())) + "WAVE" + "fmt " +
           le32(shape.claimed_fmt_bytes.value_or(16)) + fmt + "data" +
           le32(shape.claimed_data_bytes.value_or(shape.data_bytes)) + data;
}

// A tiny valid 8-bit mono PCM WAV file, for tests that need a clip to load.
inline std::string wav_bytes(std::uint32_t samples = 800, std::uint32_t rate = 8000) {
    return wav_file({.rate = rate, .data_bytes = samples});
}
