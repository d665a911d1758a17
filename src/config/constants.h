#pragma once

// Maze and window size. WINDOW_WIDTH and WINDOW_HEIGHT count cells, not pixels.
inline constexpr int WALL_SIZE = 64;
inline constexpr int WINDOW_WIDTH = 18;
inline constexpr int WINDOW_HEIGHT = 12;

// The rules run this many ticks a second, and the loop's timers step them one TICK_SECONDS each.
inline constexpr int TICKS_PER_SECOND = 60;
inline constexpr double TICK_SECONDS = 1.0 / TICKS_PER_SECOND;

// The name of the mode a packaged run reports in its console lines (Development otherwise).
inline constexpr const char* PACKAGED_MODE_NAME = "Packaged";

// The window's icon in the program root's images/, drawn by tools/make_icon.py.
inline constexpr const char* WINDOW_ICON_FILE = "icon.png";
