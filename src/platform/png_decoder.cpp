#include "platform/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t SIGNATURE_BYTES = 8;
constexpr std::size_t CHUNK_HEADER_BYTES = 8;  // length, type
constexpr std::size_t CHUNK_CRC_BYTES = 4;
// libpng reads compressed data ahead in pieces of this size, so a sound file can leave up to
// one piece unread past the last row; more than that is data the picture has no room for.
constexpr std::size_t UNREAD_PIXEL_DATA_SLACK = PNG_IDAT_READ_SIZE + 1024;
// Text, colour profiles and suggested palettes are compressed chunks the game never uses.
constexpr png_byte IGNORED_CHUNKS[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt\0eXIf\0";
constexpr int IGNORED_CHUNK_COUNT = 6;
constexpr png_alloc_size_t CHUNK_MALLOC_MAX = 1 << 20;
constexpr png_uint_32 CHUNK_CACHE_MAX = 64;

struct Reader {
    std::string_view file;
    std::size_t at = SIGNATURE_BYTES;
    std::string error;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->file.size() - reader->at) png_error(png, "PNG file cut short");
    std::memcpy(out, reader->file.data() + reader->at, count);
    reader->at += count;
}

void on_error(png_structp png, png_const_charp message) {
    static_cast<Reader*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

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

class PngReader {
public:
    PngReader() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader_, on_error, on_warning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!info_) throw std::runtime_error("out of memory for the PNG decoder");
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    SDL_Surface* decode(std::string_view file, int max_side) {
        reader_.file = file;
        // Nothing with a destructor may be created between here and a longjmp back to it.
        if (setjmp(png_jmpbuf(png_))) throw std::runtime_error(reader_.error);
        set_limits(max_side);
        png_set_read_fn(png_, &reader_, read_bytes);
        png_set_sig_bytes(png_, SIGNATURE_BYTES);
        png_read_info(png_, info_);
        ask_for_rgba(png_, info_);
        const png_uint_32 width = png_get_image_width(png_, info_);
        const png_uint_32 height = png_get_image_height(png_, info_);
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                      SDL_PIXELFORMAT_RGBA32));
        if (!surface_) png_error(png_, "no memory for the picture");
        rows_.resize(height);
        auto* pixels = static_cast<png_bytep>(surface_->pixels);
        for (png_uint_32 y = 0; y < height; ++y) rows_[y] = pixels + static_cast<std::size_t>(y) * surface_->pitch;
        // Once the rows are read the decoder stops: what follows is measured, never inflated.
        png_read_image(png_, rows_.data());
        if (pixel_data_after(file, reader_.at) > UNREAD_PIXEL_DATA_SLACK) {
            png_error(png_, "compressed pixel data goes on past the picture's last row");
        }
        return surface_.release();
    }

private:
    void set_limits(int max_side) {
        png_set_user_limits(png_, static_cast<png_uint_32>(max_side), static_cast<png_uint_32>(max_side));
        png_set_chunk_malloc_max(png_, CHUNK_MALLOC_MAX);
        png_set_chunk_cache_max(png_, CHUNK_CACHE_MAX);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, IGNORED_CHUNKS, IGNORED_CHUNK_COUNT);
    }

    Reader reader_;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_{nullptr, SDL_FreeSurface};
    std::vector<png_bytep> rows_;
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
