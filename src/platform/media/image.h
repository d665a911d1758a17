#pragma once

#include <memory>
#include <string>

#include "config/color.h"

// A decoded picture. Cheap to copy: copies share the pixels.
class Image {
public:
    struct Pixels;

    // Decodes a PNG or BMP file of bounded size (config/file_limits.h); throws
    // std::runtime_error with the reader's or the decoder's message on failure.
    static Image load(const std::string& path);
    static Image solid(int width, int height, Color color);

    int width() const;
    int height() const;
    Color pixel(int x, int y) const;  // x from the left, y from the top, as stored

    const std::shared_ptr<Pixels>& pixels() const { return pixels_; }

private:
    explicit Image(std::shared_ptr<Pixels> pixels);
    std::shared_ptr<Pixels> pixels_;
};
