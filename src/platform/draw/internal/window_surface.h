#pragma once

#include "platform/internal.h"

// Internal to the platform: puts the picture in memory on the window.
#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/draw/internal/arriving_rows.h"
#include "platform/window/internal/display_fit.h"
#include "config/color.h"
#include "platform/draw/internal/pixel_box.h"

// Where a picture goes on its window, and the sending of it there. A window whose size differs
// from the picture's shows it scaled as large as fits, centred between black bars; the picture
// is drawn at that size, and the display is sent only the areas that changed.
class WindowSurface {
public:
    struct Placement {
        SDL_Rect viewport;  // the picture's pixels on the window
        float scale;        // shown size over the picture's own
    };
    struct Screen {
        SDL_Surface* surface;  // null when the window has none
        bool fresh;            // made since the last call: it holds nothing shown yet
    };

    WindowSurface(SDL_Window* window, int picture_width, int picture_height);

    Placement placement() const;
    // The window's size as it really is on the screen, as last measured.
    PixelSize size() const;
    // Asks again for the window's size: after a resize, fullscreen or an expose.
    void measure();

    // The window's surface. A surface returned before stays valid until the next call.
    Screen screen();
    // True when a picture can be drawn straight into the window's surface.
    static bool drawable(const SDL_Surface& screen);
    // Maps the memory of the surface's `rows` ahead of drawing into them.
    static void map_rows(const SDL_Surface& screen, ArrivingRows::Band rows);

    // Sends the window `areas` of the picture (in its own pixels) and the black bars beside it
    // in the window's `bar_rows`. `picture`, when the picture is drawn apart from the window,
    // is copied in first; null when drawn in place. False when the window has no surface.
    bool show(SDL_Surface* picture, const std::vector<PixelBox>& areas, ArrivingRows::Band bar_rows);

    // One pixel of the window's surface, black where there is none (tests).
    Color pixel(int x, int y);

    // A point of the window in picture pixels (x from the left, y from the top).
    SDL_Point to_picture(int x, int y) const;

private:
    SDL_Window* window_;
    int picture_width_;
    int picture_height_;
    std::optional<PixelSize> x_size_;  // on X, the server's word; elsewhere SDL's, asked each time
};
