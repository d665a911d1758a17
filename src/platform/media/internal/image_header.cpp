/*
 * Finds an image's format from its leading bytes and its sides from fixed offsets behind them.
 * Each format's parser checks the file's length before it reads a field, and both report sides as
 * long long, so one check at the end can judge them against the limit.
 */
#include "platform/media/internal/image_header.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

constexpr std::string_view PNG_SIGNATURE{"\x89PNG\r\n\x1a\n", 8};
constexpr std::size_t PNG_HEADER_BYTES = 8 + 4 + 4 + 4 + 4;  // signature, length, "IHDR", width, height
constexpr std::size_t BMP_INFO_SIZE_AT = 14;
constexpr std::uint32_t BMP_CORE_HEADER_SIZE = 12;  // the old OS/2 header, with 16-bit sides

// Plain char may be signed: without the cast a byte of 0xFF would widen to 0xFFFFFFFF and swamp
// the other bytes when they are OR-ed together.
std::uint32_t byte_at(std::string_view file, std::size_t at) { return static_cast<unsigned char>(file[at]); }

// The bytes 00 00 01 00 give 256 here; little_endian_32 needs 00 01 00 00 for the same value.
std::uint32_t big_endian_32(std::string_view file, std::size_t at) {
    return byte_at(file, at) << 24 | byte_at(file, at + 1) << 16 | byte_at(file, at + 2) << 8 | byte_at(file, at + 3);
}

std::uint32_t little_endian_32(std::string_view file, std::size_t at) {
    return byte_at(file, at) | byte_at(file, at + 1) << 8 | byte_at(file, at + 2) << 16 | byte_at(file, at + 3) << 24;
}

std::uint32_t little_endian_16(std::string_view file, std::size_t at) {
    return byte_at(file, at) | byte_at(file, at + 1) << 8;
}

ImageHeader png_header(std::string_view file) {
    // The size test comes first, so the reads up to byte 23 stay inside the file.
    if (file.size() < PNG_HEADER_BYTES || file.substr(12, 4) != "IHDR") {
        throw std::runtime_error("PNG file without its IHDR header");
    }
    return {"PNG", big_endian_32(file, 16), big_endian_32(file, 20)};
}

ImageHeader bmp_header(std::string_view file) {
    // The info header's own size, in bytes 14 to 17, decides how wide the side fields are and so
    // how many bytes must follow: 22 in all for the core header, 26 otherwise.
    if (file.size() < BMP_INFO_SIZE_AT + 4) throw std::runtime_error("BMP file cut short in its header");
    const std::uint32_t info_size = little_endian_32(file, BMP_INFO_SIZE_AT);
    if (info_size == BMP_CORE_HEADER_SIZE) {
        if (file.size() < 22) throw std::runtime_error("BMP file cut short in its header");
        return {"BMP", little_endian_16(file, 18), little_endian_16(file, 20)};
    }
    if (file.size() < 26) throw std::runtime_error("BMP file cut short in its header");
    // Sides are signed: a negative height stores the rows top-down.
    const auto width = static_cast<std::int32_t>(little_endian_32(file, 18));
    const auto height = static_cast<std::int32_t>(little_endian_32(file, 22));
    // Widened before negating, because -2147483648 has no positive 32-bit counterpart. A stored
    // -480 becomes 480, while a negative width is left as it is for check_image_header to refuse.
    return {"BMP", width, height < 0 ? -static_cast<long long>(height) : height};
}

}  // namespace

ImageHeader check_image_header(std::string_view file, int max_side) {
    ImageHeader header{};
    if (file.starts_with(PNG_SIGNATURE)) {
        header = png_header(file);
    } else if (file.starts_with("BM")) {
        header = bmp_header(file);
    } else {
        throw std::runtime_error("not a PNG or BMP image");
    }
    // Past this point both sides are at least 1 and fit an int, since max_side is one.
    if (header.width <= 0 || header.height <= 0 || header.width > max_side || header.height > max_side) {
        throw std::runtime_error("a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                                 " pixels; at most " + std::to_string(max_side) + " x " + std::to_string(max_side) +
                                 " are read");
    }
    return header;
}
