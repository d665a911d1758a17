#pragma once

// Internal to the platform: puts the picture in memory on the window.
#include <SDL.h>

#include <vector>

#include "platform/pixel_box.h"

// Where a picture goes on its window, and the copying of it there. A window whose size differs
// from the picture's shows it scaled as large as fits, centred between black bars; the picture
// is drawn at that size, and the display is sent only the areas that changed.
class WindowSurface {
public:
    struct Placement {
        SDL_Rect viewport;  // the picture's pixels on the window
        float scale;        // shown size over the picture's own
    };

    WindowSurface(SDL_Window* window, int picture_width, int picture_height);

    Placement placement() const;

    // Copies `areas` of `shown`, a picture drawn at the placement's size, to the window;
    // everything when `whole`. False when the window has no surface to show it on.
    bool show(SDL_Surface& shown, const std::vector<PixelBox>& areas, bool whole);

    // A point of the window in picture pixels (x from the left, y from the top).
    SDL_Point to_picture(int x, int y) const;

private:
    SDL_Window* window_;
    int picture_width_;
    int picture_height_;
    SDL_Rect last_viewport_{0, 0, 0, 0};
    const SDL_Surface* last_screen_ = nullptr;
    SDL_Point last_screen_size_{0, 0};
};
