#include "platform/window/internal/x_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace {

bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

// SDL takes a fullscreen request as granted and reports the screen's size at once; without a
// window manager nobody grants it, and the window keeps its size.
std::optional<PixelSize> x_window_size(SDL_Window* window) {
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!x11_info(window, info) || !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
        return std::nullopt;
    }
    return PixelSize{attributes.width, attributes.height};
}

bool wait_on_x_display(SDL_Window* window, int timeout_ms) {
    SDL_SysWMinfo info;
    if (!x11_info(window, info)) return false;
    Display* display = info.info.x11.display;
    if (XPending(display) > 0) return true;  // also sends what is still buffered
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, timeout_ms);
    return true;
}
