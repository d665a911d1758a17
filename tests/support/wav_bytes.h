#pragma once

#include <cstdint>
#include <string>

// A tiny valid 8-bit mono PCM WAV file, for tests that need a clip to load.
inline std::string wav_bytes(std::uint32_t samples = 800, std::uint32_t rate = 8000) {
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    std::string data(samples, char(0x80));
    return "RIFF" + le32(36 + samples) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate) +
           le16(1) + le16(8) + "data" + le32(samples) + data;
}
