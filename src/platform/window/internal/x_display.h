#pragma once

#include "platform/internal.h"

// Internal to the platform: what only the X server itself can tell or do for a window.
#include <optional>

#include "platform/window/internal/display_fit.h"

struct SDL_Window;

// The window's size as the X server has it; none off X.
std::optional<PixelSize> x_window_size(SDL_Window* window);

// Sleeps until the X connection has something to read or timeout_ms have passed (-1: no
// limit). False, at once, off X.
bool wait_on_x_display(SDL_Window* window, int timeout_ms);
