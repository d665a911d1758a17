#pragma once

#include "platform/internal.h"

// Internal to the platform: what an Image holds.
#include <SDL.h>

#include <memory>

#include "platform/media/image.h"

struct Image::Pixels {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{nullptr, SDL_FreeSurface};
};
