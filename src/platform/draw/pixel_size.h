#pragma once

// A picture's or a window's size in pixels.
struct PixelSize {
    int width;
    int height;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
