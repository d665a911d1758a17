#pragma once

#include "platform/internal.h"

// Internal to the platform: one recorded draw of a frame.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "config/color.h"
#include "platform/draw/internal/pixel_box.h"

// A draw in screen pixels (y downward). Pictures are shared with their owners, so a frame
// that is still being compared with the next one keeps its pictures alive, and two
// commands show the same picture exactly when they hold the same one.
struct DrawCommand {
    enum class Kind : std::uint8_t { Rect, Disc, Picture };
    Kind kind;
    float left;
    float top;
    float right;
    float bottom;
    // Rect and Disc: the colour; Picture: only its alpha applies, to the whole picture.
    Color color;
    std::shared_ptr<SDL_Surface> picture;  // RGBA32

    // The pixels whose centres the quad covers on a picture shown `scale` times its size.
    PixelBox pixels(float scale) const;
    // The quad on a picture shown `scale` times its size.
    DrawCommand scaled(float scale) const;

    friend bool operator==(const DrawCommand& a, const DrawCommand& b) {
        return a.kind == b.kind && a.left == b.left && a.top == b.top && a.right == b.right &&
               a.bottom == b.bottom && a.color == b.color && a.picture == b.picture;
    }
};

struct DrawCommandHash {
    std::size_t operator()(const DrawCommand& command) const;
};

using DrawList = std::vector<DrawCommand>;
