#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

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

// PNGs of any colour type, depth and interlacing, compressed with zlib, for decoder tests.
namespace png_detail {

struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr Pass FULL_PICTURE{0, 0, 1, 1};
constexpr Pass ADAM7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

inline std::string deflated(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

}  // namespace png_detail

// The bytes of one pixel of a picture, given its position.
using PngPixel = std::function<std::string(std::uint32_t x, std::uint32_t y)>;

struct PngLayout {
    std::uint32_t width, height;
    std::uint8_t depth, colour;  // as in IHDR
    bool interlaced = false;
    int bits_per_pixel() const {
        const int samples[] = {1, 0, 3, 1, 2, 0, 4};
        return depth * samples[colour];
    }
};

// Filtered rows (filter 0) of the picture, pass by pass when interlaced. Pixels of less than
// a byte take the first bits of what pixel() returns.
inline std::string png_raw_rows(const PngLayout& layout, const PngPixel& pixel) {
    using namespace png_detail;
    std::string raw;
    const auto passes = layout.interlaced ? std::vector<Pass>(std::begin(ADAM7), std::end(ADAM7))
                                          : std::vector<Pass>{FULL_PICTURE};
    for (const Pass& pass : passes) {
        if (pass.x0 >= layout.width || pass.y0 >= layout.height) continue;
        for (std::uint32_t y = pass.y0; y < layout.height; y += pass.dy) {
            raw += '\0';
            std::uint32_t bits = 0, pending = 0;
            for (std::uint32_t x = pass.x0; x < layout.width; x += pass.dx) {
                const std::string value = pixel(x, y);
                if (layout.bits_per_pixel() >= 8) {
                    raw += value;
                    continue;
                }
                pending = pending << layout.depth | (static_cast<unsigned char>(value[0]) >> (8 - layout.depth));
                bits += layout.depth;
                if (bits == 8) raw += char(pending), bits = pending = 0;
            }
            if (bits) raw += char(pending << (8 - bits));
        }
    }
    return raw;
}

// extra: whole chunks placed between IHDR and IDAT (a palette, transparency, text).
inline std::string png_file(const PngLayout& layout, const std::string& idat, const std::string& extra = "") {
    using namespace png_detail;
    const std::string header = be32(layout.width) + be32(layout.height) +
                               std::string{char(layout.depth), char(layout.colour), 0, 0, char(layout.interlaced)};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + extra + chunk("IDAT", idat) +
           chunk("IEND", "");
}

inline std::string png_file(const PngLayout& layout, const PngPixel& pixel, const std::string& extra = "") {
    return png_file(layout, png_detail::deflated(png_raw_rows(layout, pixel)), extra);
}

// A zlib stream of `rows` followed by `zeros` more zero bytes, built from one compressed
// piece repeated, so that a stream inflating to gigabytes takes milliseconds to make.
inline std::string zlib_with_zeros_after(const std::string& rows, std::size_t zeros) {
    constexpr std::size_t PIECE = 1 << 20;
    z_stream stream{};
    deflateInit(&stream, 9);
    std::string out;
    auto feed = [&](const std::string& in, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream.avail_in = static_cast<uInt>(in.size());
        std::string produced;
        do {
            char buffer[1 << 16];
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            produced.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        return produced;
    };
    out += feed(rows, Z_FULL_FLUSH);
    uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()),
                          static_cast<uInt>(rows.size()));
    const std::string zero_piece(PIECE, '\0');
    const uLong piece_adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zero_piece.data()), PIECE);
    // After a full flush the compressor starts afresh, so every piece compresses the same.
    const std::string piece = zeros >= PIECE ? feed(zero_piece, Z_FULL_FLUSH) : std::string();
    for (std::size_t done = 0; done + PIECE <= zeros; done += PIECE) {
        out += piece;
        adler = adler32_combine(adler, piece_adler, PIECE);
    }
    const std::string rest(zeros % PIECE, '\0');
    adler = adler32_combine(adler, adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rest.data()),
                                           static_cast<uInt>(rest.size())),
                            static_cast<z_off_t>(rest.size()));
    out += feed(rest, Z_FINISH);
    deflateEnd(&stream);
    out.resize(out.size() - 4);
    return out + png_detail::be32(static_cast<std::uint32_t>(adler));
}

// A grey picture of side x side whose pixel data inflates to `inflated` bytes in all: the
// rows, then zeros the picture has no room for.
inline std::string inflating_png(std::uint32_t side, std::size_t inflated) {
    const PngLayout layout{side, side, 8, 0};
    const std::string rows = png_raw_rows(layout, [](std::uint32_t, std::uint32_t) { return std::string(1, '\0'); });
    return png_file(layout, zlib_with_zeros_after(rows, inflated > rows.size() ? inflated - rows.size() : 0));
}
