/*
 * Keeps the window within the part of the display that is free for it, without changing the
 * picture's proportions beyond rounding. The size is worked out twice: before opening, when the
 * borders are unknown, and again once the window is shown and they can be subtracted. It also
 * switches desktop fullscreen on and off.
 */
#include "platform/window/internal/display_fit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

PixelSize fit_inside(PixelSize picture, PixelSize area) {
    // The tighter side decides: 1920x1080 in 1600x1000 gives min(1, 0.833, 0.926), so 1600x900.
    // The 1e-9 below keeps a product a hair under a whole number from losing a pixel.
    const double scale = std::min({1.0, static_cast<double>(area.width) / picture.width,
                                   static_cast<double>(area.height) / picture.height});
    // Rounded down, so the result never pokes past the area.
    return {std::max(1, static_cast<int>(std::floor(picture.width * scale + 1e-9))),
            std::max(1, static_cast<int>(std::floor(picture.height * scale + 1e-9)))};
}

namespace {

// The whole picture when SDL cannot tell.
PixelSize usable_area(int display, PixelSize picture) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return picture;
    return {usable.w, usable.h};
}

}  // namespace

PixelSize opening_size(PixelSize picture) { return fit_inside(picture, usable_area(0, picture)); }

void fit_window_to_display(SDL_Window* window, PixelSize picture) {
    // SDL gives a negative index on failure; the first display stands in then.
    const PixelSize area = usable_area(std::max(0, SDL_GetWindowDisplayIndex(window)), picture);
    // Without a window manager there are no borders, and SDL says so by failing.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const PixelSize size = fit_inside(picture, {area.width - left - right, area.height - top - bottom});
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // A window that already has the right size is not recentred.
    if (width == size.width && height == size.height) return;
    SDL_SetWindowSize(window, size.width, size.height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool is_fullscreen(SDL_Window* window) {
    // The desktop flag is made of several bits, one shared with plain fullscreen, so all of them
    // must match.
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void toggle_fullscreen(SDL_Window* window) {
    SDL_SetWindowFullscreen(window, is_fullscreen(window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
