/*
 * Brings every picture to one form, an RGBA32 SDL surface held by a shared pointer, whether it
 * comes from a file or a plain colour. Loading checks the header's format and sides before a
 * decoder runs, then takes the PNG or the BMP path.
 */
#include "platform/media/image.h"

#include <SDL_image.h>

#include <stdexcept>
#include <string_view>

#include "config/file_limits.h"
#include "platform/files/files.h"
#include "platform/media/internal/image_header.h"
#include "platform/media/internal/png_decoder.h"
#include "platform/draw/internal/sdl_pixels.h"

namespace {

// Takes ownership of the surface, so callers must not free it afterwards.
std::shared_ptr<Image::Pixels> adopt(SDL_Surface* surface) {
    auto pixels = std::make_shared<Image::Pixels>();
    pixels->surface.reset(surface);
    return pixels;
}

}  // namespace

Image::Image(std::shared_ptr<Pixels> pixels) : pixels_(std::move(pixels)) {}

Image Image::load(const std::string& path) {
    const std::string file = read_file(path, IMAGE_MAX_BYTES);
    const ImageHeader header = check_image_header(file, IMAGE_MAX_SIDE);
    // The format is a C string; wrapping one side in a string_view compares the text, not the
    // pointers.
    if (header.format == std::string_view("PNG")) return Image(adopt(decode_png(file, IMAGE_MAX_SIDE)));
    // A BMP's rows are stored as they are (or run-length coded): the header's size bounds them.
    SDL_RWops* bytes = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    // The 1 has SDL_image close the stream, even on failure. The stream only borrows the bytes of
    // `file`.
    SDL_Surface* decoded = IMG_LoadTyped_RW(bytes, 1, header.format);
    if (!decoded) throw std::runtime_error(IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    // Conversion made a separate surface, so the decoded one is freed before the check, whichever
    // way it went.
    SDL_FreeSurface(decoded);
    if (!rgba) throw std::runtime_error(SDL_GetError());
    return Image(adopt(rgba));
}

Image Image::solid(int width, int height, Color color) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
    return Image(adopt(surface));
}

int Image::width() const { return pixels_->surface->w; }

int Image::height() const { return pixels_->surface->h; }

Color Image::pixel(int x, int y) const {
    const SDL_Surface* surface = pixels_->surface.get();
    // Pitch counts bytes and may include padding, so rows are stepped in bytes and x then in
    // 4-byte pixels: x = 2 reads bytes 8 to 11. Both coordinates must lie inside the picture.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Color color;
    SDL_GetRGBA(value, surface->format, &color.r, &color.g, &color.b, &color.a);
    return color;
}
