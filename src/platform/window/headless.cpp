#include "platform/window/headless.h"

#include <SDL.h>

#include <cstdlib>
#include <initializer_list>

void use_headless_drivers() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Nothing headless talks to the user's desktop: with a display or a session bus named,
    // SDL opens libdbus, whose connection lives (and leaks) until exit.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) unsetenv(name);
}
