/*
 * Fills in SDL events by hand and pushes them onto SDL's queue, where the program's next event
 * poll finds them. Clicks and window events name the newest open window; key and text events set
 * no window.
 */
#include "sdl_events.h"

#include <SDL.h>

#include <cstring>

void push_key_down(int sdl_keycode, bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sdl_keycode;
    // The scancode follows from the keycode through the current keyboard layout.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sdl_keycode);
    SDL_PushEvent(&event);
}

namespace {

// SDL numbers windows upward from 1 and never reuses a number.
Uint32 newest_window_id() {
    Uint32 newest = 0;
    // Closed windows leave gaps, so the search can't stop at the first missing number: with
    // windows 1 and 3 open it gives 3. With none open it gives 0, which is no window's number.
    for (Uint32 id = 1; id < 100000; ++id) {
        if (SDL_GetWindowFromID(id)) newest = id;
    }
    return newest;
}

}  // namespace

// SDL maps a click into a scaled window's picture only when it names that window.
void push_left_click(int x, int y) {
    SDL_Event event{};
    event.button.windowID = newest_window_id();
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void push_key_up(int sdl_keycode) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = sdl_keycode;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sdl_keycode);
    SDL_PushEvent(&event);
}

void push_text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Text that doesn't fit the event's fixed buffer is cut.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}

void push_window_event(int window_event) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = newest_window_id();
    event.window.event = static_cast<Uint8>(window_event);
    SDL_PushEvent(&event);
}
