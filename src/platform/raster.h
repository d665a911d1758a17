#pragma once

// Internal to the platform: the picture in memory, and the drawing of recorded draws into it.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/color.h"
#include "platform/draw_command.h"
#include "platform/pixel_box.h"

// An XRGB8888 picture drawn on the CPU. A window without a GPU spends most of a frame filling
// pixels, so only what changed is drawn again, and only the changed areas are sent on.
// Colours blend as (source × alpha + destination × (255 − alpha)) / 255, rounded; circles
// are a 128-pixel disc sampled bilinearly, pictures are sampled at the nearest pixel.
class Raster {
public:
    // A picture of `width` × `height` pixels showing draws made for one `scale` times smaller.
    Raster(int width, int height, float scale);

    SDL_Surface* surface() const { return surface_.get(); }
    PixelBox bounds() const { return {0, 0, surface_->w, surface_->h}; }
    float scale() const { return scale_; }

    // Paints `area` with the clear colour.
    void clear(PixelBox area);
    // Draws the part of `command` inside `clip`.
    void draw(const DrawCommand& command, PixelBox clip);
    // x from the left, row from the top.
    Color pixel(int x, int row) const;

private:
    void fill_rect(const DrawCommand& rect, PixelBox box);
    void fill_disc(const DrawCommand& disc, PixelBox box);
    void draw_picture(const DrawCommand& picture, PixelBox box);
    // How much of each pixel of the disc's box the disc covers, 0 to 255, row by row.
    const std::vector<std::uint8_t>& disc_coverage(const DrawCommand& disc);
    std::uint32_t* row(int y) const;

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_;
    float scale_;
    using DiscShape = std::tuple<float, float, float, float>;  // size and sub-pixel offset
    std::map<DiscShape, std::vector<std::uint8_t>> discs_;
};
