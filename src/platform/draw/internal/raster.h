#pragma once

#include "platform/internal.h"

// Internal to the platform: the picture in memory, and the drawing of recorded draws into it.
#include <SDL.h>

#include <cstddef>
#include <memory>

#include "config/color.h"
#include "platform/draw/internal/draw_command.h"
#include "platform/draw/internal/pixel_box.h"
#include "platform/draw/internal/pixel_region.h"
#include "platform/draw/internal/pixman_image.h"
#include "platform/draw/internal/raster_sources.h"

// An XRGB8888 picture drawn on the CPU by pixman. A window without a GPU spends most of a frame
// filling pixels, so only what changed is drawn again, and only the changed areas are sent on.
// Colours blend as source × alpha + destination × (255 − alpha), each product divided by 255
// and rounded (within 1 of the exact blend); circles are a 128-pixel disc sampled bilinearly,
// pictures are sampled at the nearest pixel.
class Raster {
public:
    // A picture of `width` × `height` pixels showing draws made for one `scale` times smaller.
    Raster(int width, int height, float scale);
    // The same, drawn straight into `area` of `target`, an XRGB8888 surface that must outlive
    // the raster: no picture of its own, and nothing to copy on.
    Raster(SDL_Surface& target, PixelBox area, float scale);

    SDL_Surface* surface() const { return surface_.get(); }
    PixelBox bounds() const { return {0, 0, surface_->w, surface_->h}; }
    float scale() const { return scale_; }

    // Paints `area` with the clear colour, then every draw of `frame` over it, in order.
    void paint(const PixelRegion& area, const DrawList& frame);
    // x from the left, row from the top.
    Color pixel(int x, int row) const;

private:
    // Pages of memory for the pixels, mapped on demand: a new 3840 × 2160 picture (on F11 or a
    // resize) costs a handful of large page faults instead of thousands of small ones.
    class Memory {
    public:
        explicit Memory(std::size_t bytes);
        ~Memory();
        Memory(const Memory&) = delete;
        Memory& operator=(const Memory&) = delete;
        void* data() const { return data_; }

    private:
        void* data_;
        std::size_t bytes_;
    };

    // Draws the part of `command` inside `box`.
    void draw(const DrawCommand& command, PixelBox box);
    void fill_rect(const DrawCommand& rect, PixelBox box);
    void fill_disc(const DrawCommand& disc, PixelBox box);
    void draw_picture(const DrawCommand& picture, PixelBox box);
    void wrap(void* pixels, int width, int height, int pitch);

    std::unique_ptr<Memory> memory_;  // none when drawing into another surface
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_;
    PixmanImage image_;  // the surface's pixels
    float scale_;
    DiscMasks discs_;
    SolidFills fills_;
    PictureSources pictures_;
};
