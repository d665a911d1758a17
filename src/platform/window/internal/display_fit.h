#pragma once

#include "platform/internal.h"

#include "platform/draw/pixel_size.h"

struct SDL_Window;

// The largest size of the picture's proportions that fits the area, never larger than the
// picture itself; at least one pixel each way.
PixelSize fit_inside(PixelSize picture, PixelSize area);

// The size to open a window at for a picture of `picture` pixels on the first display: the
// picture itself when the display's usable area holds it, else scaled down.
PixelSize opening_size(PixelSize picture);

// Once the window is shown its borders are known: resizes and recentres it when the usable
// area of its display does not hold it with them.
void fit_window_to_display(SDL_Window* window, PixelSize picture);

// Between the window and fullscreen on its display's desktop resolution.
void toggle_fullscreen(SDL_Window* window);
bool is_fullscreen(SDL_Window* window);
