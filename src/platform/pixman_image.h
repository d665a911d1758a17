#pragma once

// Internal to the platform: ownership of pixman's images.
#include <pixman.h>

#include <memory>

struct PixmanImageRelease {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageRelease>;
