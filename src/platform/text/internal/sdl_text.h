#pragma once

#include "platform/internal.h"

// Internal to the platform: what a TextLabel caches between frames.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/text/text_label.h"

// What a label keeps between frames: its rendered pixels, remade only when the text changes.
struct TextLabel::Rendered {
    std::string text;
    std::string font_name;
    int font_size = 0;
    Color color;
    int max_width = 0;
    std::shared_ptr<SDL_Surface> pixels;  // RGBA32; none for empty text or a missing font
    int ascent = 0;
};
