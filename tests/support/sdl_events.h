#pragma once

// Events put in SDL's queue as the operating system would, for Window::process_pending_events.

// A key going down; `repeat` marks the copies SDL sends while the key stays held.
void push_key_down(int sdl_keycode, bool repeat = false);

// A left click at (x, y) in the newest window's own pixels, counted from its top-left corner.
void push_left_click(int x, int y);

// A key coming up, and the text a key typed.
void push_key_up(int sdl_keycode);
void push_text(const char* text);

// A window event of the newest window (SDL_WINDOWEVENT_FOCUS_LOST and the like).
void push_window_event(int window_event);
