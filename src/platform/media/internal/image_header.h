#pragma once

#include "platform/internal.h"

#include <string_view>

// What an image file's first bytes say about it, read before anything is decoded so that
// a small file cannot make the decoder allocate a huge picture.
struct ImageHeader {
    const char* format;  // the decoder to use: "PNG" or "BMP"
    long long width;
    long long height;
};

// Throws std::runtime_error for a file that is neither a PNG nor a BMP, whose header is
// cut short, or whose picture is empty or wider or taller than max_side pixels.
ImageHeader check_image_header(std::string_view file, int max_side);
