#pragma once

struct SDL_Window;

struct PixelSize {
    int width;
    int height;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The largest size of the picture's proportions that fits the area, never larger than the
// picture itself; at least one pixel each way.
PixelSize fit_inside(PixelSize picture, PixelSize area);

// The window's size on screen for a picture of `picture` pixels: the picture itself when the
// usable area of the window's display holds it with the window's borders, else scaled down.
PixelSize window_size_for_display(SDL_Window* window, PixelSize picture);

// Resizes and recentres the window to window_size_for_display.
void fit_window_to_display(SDL_Window* window, PixelSize picture);

// Between the window and fullscreen on its display's desktop resolution.
void toggle_fullscreen(SDL_Window* window);
bool is_fullscreen(SDL_Window* window);
