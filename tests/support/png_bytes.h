#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// A valid black 8-bit grey PNG of any size, stored without compression, so that tests can
// make pictures of exact sides without an encoder.
namespace png_detail {

inline std::string be32(std::uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
}

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

// A zlib stream of stored (uncompressed) blocks.
inline std::string stored_zlib(const std::string& raw) {
    std::string out = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + size == raw.size();
        out += char(last ? 1 : 0);
        out += char(size & 0xff);
        out += char(size >> 8);
        out += char(~size & 0xff);
        out += char((~size >> 8) & 0xff);
        out.append(raw, at, size);
        at += size;
    } while (at < raw.size());
    return out + be32((b << 16) | a);
}

}  // namespace png_detail

inline std::string png_bytes(std::uint32_t width, std::uint32_t height) {
    using namespace png_detail;
    const std::string header = be32(width) + be32(height) + std::string{8, 0, 0, 0, 0};  // grey, 8 bits
    std::string rows;
    for (std::uint32_t y = 0; y < height; ++y) rows += '\0' + std::string(width, '\0');  // filter 0
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", stored_zlib(rows)) +
           chunk("IEND", "");
}

// Only the signature and the IHDR chunk of a PNG of that size: enough for a header check.
inline std::string png_header_only(std::uint32_t width, std::uint32_t height) {
    using namespace png_detail;
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + std::string{8, 0, 0, 0, 0});
}
