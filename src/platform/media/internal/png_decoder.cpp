#include "platform/media/internal/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t SIGNATURE_BYTES = 8;
constexpr std::size_t CHUNK_HEADER_BYTES = 8;  // length, type
constexpr std::size_t CHUNK_CRC_BYTES = 4;
// The file is fed to the decoder in pieces of this size.
constexpr std::size_t FEED_BYTES = 4096;
// Pixel data left unfed once the last row is in: a sound file has at most the end of its
// stream there; more than that is data the picture has no room for.
constexpr std::size_t UNREAD_PIXEL_DATA_SLACK = 1024;
// Text, colour profiles and suggested palettes are compressed chunks the game never uses.
constexpr png_byte IGNORED_CHUNKS[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt\0eXIf\0";
constexpr int IGNORED_CHUNK_COUNT = 6;
constexpr png_alloc_size_t CHUNK_MALLOC_MAX = 1 << 20;
constexpr png_uint_32 CHUNK_CACHE_MAX = 64;

std::uint32_t big_endian_32(std::string_view file, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Bytes of pixel data (IDAT chunks) from offset `from` to the end of the file.
std::size_t pixel_data_after(std::string_view file, std::size_t from) {
    std::size_t unread = 0;
    std::size_t at = SIGNATURE_BYTES;
    while (file.size() - at >= CHUNK_HEADER_BYTES) {
        const std::size_t length = big_endian_32(file, at);
        const std::size_t data = at + CHUNK_HEADER_BYTES;
        if (length > file.size() - data) break;
        if (file.substr(at + 4, 4) == "IDAT" && data + length > from) {
            unread += data + length - std::max(data, from);
        }
        if (file.size() - data - length < CHUNK_CRC_BYTES) break;
        at = data + length + CHUNK_CRC_BYTES;
    }
    return unread;
}

// Any PNG becomes 8-bit RGBA rows.
void ask_for_rgba(png_structp png, png_infop info) {
    const png_byte colour = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// libpng's progressive reader is fed the file a piece at a time and hands over each row as
// it is inflated; once the last row is in, nothing more is fed, so the decoder never
// inflates past the picture (the whole-file reader would, to find the stream's end).
class PngReader {
public:
    PngReader() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!info_) throw std::runtime_error("out of memory for the PNG decoder");
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    SDL_Surface* decode(std::string_view file, int max_side) {
        // Nothing with a destructor may be created between here and a longjmp back to it.
        if (setjmp(png_jmpbuf(png_))) throw std::runtime_error(error_);
        set_limits(max_side);
        png_set_progressive_read_fn(png_, this, on_info, on_row, on_end);
        std::size_t at = 0;
        while (at < file.size() && !ended_ && !past_last_row_) {
            const std::size_t piece = std::min(FEED_BYTES, file.size() - at);
            png_process_data(png_, info_, reinterpret_cast<png_bytep>(const_cast<char*>(file.data() + at)), piece);
            at += piece;
        }
        if (past_last_row_ || (rows_done_ && pixel_data_after(file, at) > UNREAD_PIXEL_DATA_SLACK)) {
            png_error(png_, "compressed pixel data goes on past the picture's last row");
        }
        if (!rows_done_) png_error(png_, "PNG file ends before the picture's last row");
        return surface_.release();
    }

private:
    static PngReader& of(png_structp png) { return *static_cast<PngReader*>(png_get_progressive_ptr(png)); }

    static void on_error(png_structp png, png_const_charp message) {
        static_cast<PngReader*>(png_get_error_ptr(png))->error_ = message;
        png_longjmp(png, 1);
    }
    // libpng warns once it meets compressed data after the last row and stops inflating it.
    static void on_warning(png_structp png, png_const_charp message) {
        if (std::strstr(message, "Extra compressed data"))
            static_cast<PngReader*>(png_get_error_ptr(png))->past_last_row_ = true;
    }

    static void on_info(png_structp png, png_infop info) {
        PngReader& reader = of(png);
        ask_for_rgba(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        reader.surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                             SDL_PIXELFORMAT_RGBA32));
        if (!reader.surface_) png_error(png, "no memory for the picture");
        reader.last_pass_ = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE ? 0 : 6;
    }

    static void on_row(png_structp png, png_bytep row, png_uint_32 number, int pass) {
        PngReader& reader = of(png);
        SDL_Surface* surface = reader.surface_.get();
        if (row && number < static_cast<png_uint_32>(surface->h)) {
            png_progressive_combine_row(
                png, static_cast<png_bytep>(surface->pixels) + std::size_t{number} * surface->pitch, row);
        }
        if (pass >= reader.last_pass_ && number + 1 == static_cast<png_uint_32>(surface->h)) reader.rows_done_ = true;
    }

    static void on_end(png_structp png, png_infop) { of(png).ended_ = true; }

    void set_limits(int max_side) {
        png_set_user_limits(png_, static_cast<png_uint_32>(max_side), static_cast<png_uint_32>(max_side));
        png_set_chunk_malloc_max(png_, CHUNK_MALLOC_MAX);
        png_set_chunk_cache_max(png_, CHUNK_CACHE_MAX);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, IGNORED_CHUNKS, IGNORED_CHUNK_COUNT);
    }

    std::string error_;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_{nullptr, SDL_FreeSurface};
    int last_pass_ = 0;
    bool rows_done_ = false;
    bool ended_ = false;
    bool past_last_row_ = false;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

SDL_Surface* decode_png(std::string_view file, int max_side) {
    if (file.size() < SIGNATURE_BYTES ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(file.data()), 0, SIGNATURE_BYTES)) {
        throw std::runtime_error("not a PNG image");
    }
    PngReader reader;
    return reader.decode(file, max_side);
}
