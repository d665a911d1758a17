#pragma once

#include "platform/internal.h"

// Internal to the platform: what the raster composites from, made once and kept while reused.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/draw/internal/draw_command.h"
#include "platform/draw/internal/pixman_image.h"

// The quad of a draw placed on whole pixels: its size and where it starts within its first pixel.
using QuadShape = std::tuple<float, float, float, float>;

// Coverage masks of discs (PIXMAN_a8, one byte a pixel of the disc's pixel box): the disc is a
// 128-texel disc sampled bilinearly, and the colour's alpha is folded into each byte, so that one
// rounding blends the colour in.
class DiscMasks {
public:
    // The mask of `disc`, a draw already at the raster's scale.
    pixman_image_t* mask(const DrawCommand& disc);

private:
    using Key = std::tuple<QuadShape, std::uint8_t>;
    std::map<Key, PixmanImage> masks_;
};

// Solid images of opaque colours, made once per colour: a frame of play fills dozens of discs.
class SolidFills {
public:
    pixman_image_t* fill(Color color);

private:
    std::map<std::uint32_t, PixmanImage> fills_;  // by red, green and blue
};

// For each pixel of a picture's box, the texel column and row it shows (nearest sampling).
struct PictureSampling {
    std::vector<int> columns;
    std::vector<int> rows;
    auto operator<=>(const PictureSampling&) const = default;
};

// Pictures (RGBA32, straight alpha) sampled at the nearest pixel onto their pixel box and
// premultiplied (PIXMAN_a8r8g8b8), with the draw's alpha folded in as for discs.
class PictureSources {
public:
    struct Placed {
        pixman_image_t* image;  // null for an empty picture
        PixelBox box;           // where the image's top-left pixel goes
    };
    // The premultiplied picture of `draw`, a draw already at the raster's scale, for the pixels
    // `needed` of it. A picture blown up past `largest` pixels is made for those pixels only.
    Placed source(const DrawCommand& draw, PixelBox needed, long largest);

private:
    using Key = std::tuple<const SDL_Surface*, std::uint8_t, PictureSampling>;
    // What the sampling follows from: the picture, the alpha, and per axis the quad's start
    // past its first pixel's edge, its length and its pixel count. Cheap to compare, so a
    // sprite drawn again where it was, or a whole pixel away, finds its source at once.
    using Placing = std::tuple<const SDL_Surface*, std::uint8_t, float, float, float, float, int, int>;
    struct Entry {
        std::weak_ptr<SDL_Surface> picture;  // keeps its address from naming another picture
        PixmanImage image;
    };
    // A picture's texels premultiplied with one alpha: made once, then only gathered from.
    struct Texels {
        std::weak_ptr<SDL_Surface> picture;
        std::vector<std::uint32_t> premultiplied;
    };
    Entry& entry_of(const DrawCommand& draw, PixelBox box);
    const std::vector<std::uint32_t>& texels_of(const DrawCommand& draw);
    void forget_unused();

    std::map<Key, Entry> sources_;
    std::map<Placing, Entry*> placed_;  // into sources_; cleared whenever an entry goes
    std::map<std::tuple<const SDL_Surface*, std::uint8_t>, Texels> texels_;
    std::size_t bytes_ = 0;
    PixmanImage oversized_;  // the last blown-up picture's visible part
};
