#pragma once

#include "platform/internal.h"

// Internal to the platform: one line cut to a width, each character in a face that has it.
#include <SDL.h>

#include <memory>
#include <string>

#include "config/color.h"

class FontCatalog;

struct LinePixels {
    std::shared_ptr<SDL_Surface> pixels;  // RGBA32; none for empty text or no font
    int ascent = 0;
};

// The text is measured and cut with an ellipsis to max_width before anything is drawn, so a
// long text costs what fits. The rest is drawn in runs of characters that share a face (the
// family's, or fontconfig's fallback for characters it lacks) on one baseline.
LinePixels render_fitted_line(FontCatalog& fonts, const std::string& family, int size, const std::string& text,
                              int max_width, Color color);
