#pragma once

// Internal to the platform: what a TextLabel caches between frames.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text_label.h"

// What a label keeps between frames: its texture, remade only when the text changes.
struct TextLabel::Rendered {
    std::weak_ptr<void> canvas_alive;
    std::uint64_t content = 0;  // new for every rendering, so frames can tell them apart
    std::string text;
    std::string font_name;
    int font_size = 0;
    Color color;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int ascent = 0;

    ~Rendered() {
        if (texture && !canvas_alive.expired()) SDL_DestroyTexture(texture);
    }
};
