#pragma once

// Maze and window size. WINDOW_WIDTH and WINDOW_HEIGHT count cells, not pixels.
inline constexpr int WALL_SIZE = 64;
inline constexpr int WINDOW_WIDTH = 18;
inline constexpr int WINDOW_HEIGHT = 12;

inline constexpr double TICK_SECONDS = 1.0 / 60.0;

// The name of the mode a packaged run reports in its console lines (Development otherwise).
inline constexpr const char* PACKAGED_MODE_NAME = "Packaged";

// The window's icon in the program root's images/, drawn by tools/make_icon.py.
inline constexpr const char* WINDOW_ICON_FILE = "icon.png";
