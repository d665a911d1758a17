#pragma once

#include "platform/internal.h"

// Internal to the platform: ownership of pixman's images, and its colours.
#include <pixman.h>

#include <cstdint>
#include <memory>

#include "config/color.h"

struct PixmanImageRelease {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageRelease>;

// pixman's colours run from 0 to 0xffff and come premultiplied by their alpha.
inline pixman_color_t opaque_pixman_color(Color c) {
    return {static_cast<std::uint16_t>(c.r * 257), static_cast<std::uint16_t>(c.g * 257),
            static_cast<std::uint16_t>(c.b * 257), 0xffff};
}
