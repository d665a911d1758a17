#pragma once

#include "platform/internal.h"

// Internal to the platform: decodes PNG bytes with libpng, bounded by the picture the header
// announces rather than by what the compressed data would inflate to.
#include <SDL.h>

#include <string_view>

// An RGBA32 surface of the header's size, owned by the caller. Throws std::runtime_error for
// a damaged stream, a side past max_side, or compressed pixel data that goes on past the
// picture's last row (a stream built to inflate far beyond it).
SDL_Surface* decode_png(std::string_view file, int max_side);
