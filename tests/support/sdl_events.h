#pragma once

// Events put in SDL's queue as the operating system would, for Window::process_pending_events.

// A key going down; `repeat` marks the copies SDL sends while the key stays held.
void push_key_down(int sdl_keycode, bool repeat = false);

// A left click at (x, y) in the newest window's own pixels, counted from its top-left corner.
void push_left_click(int x, int y);
