#pragma once

#include "config/color.h"

// The settings screen, in window pixels from the bottom-left corner. Each row of controls has
// its caption at ROW_CAPTION_X and its controls from CONTROLS_X on.
namespace settings_layout {

inline constexpr int TITLE_X = 40;
inline constexpr int TITLE_Y = 735;
inline constexpr int ROW_CAPTION_X = 40;
inline constexpr int CONTROLS_X = 200;

// The level pictures: 7 pixels a cell, six to a line, two lines.
inline constexpr int THUMB_CELL = 7;
inline constexpr int THUMB_COLUMNS = 6;
inline constexpr int THUMB_PITCH_X = 146;
inline constexpr int THUMB_LINE_1_Y = 600;
inline constexpr int THUMB_LINE_2_Y = 480;
inline constexpr int THUMB_CAPTION_DROP = 16;

inline constexpr int CONTROL_HEIGHT = 40;
inline constexpr int SOUND_ROW_Y = 380;
inline constexpr int FULLSCREEN_ROW_Y = 310;
inline constexpr int KEYS_ROW_Y = 240;
inline constexpr int MODE_ROW_Y = 170;

inline constexpr int TOGGLE_WIDTH = 120;
inline constexpr int VOLUME_CAPTION_X = 360;
inline constexpr int VOLUME_DOWN_X = 470;
inline constexpr int VOLUME_VALUE_X = 545;
inline constexpr int VOLUME_UP_X = 600;
inline constexpr int STEP_WIDTH = 40;
inline constexpr int KEY_WIDTH = 150;
inline constexpr int KEY_PITCH_X = 170;
inline constexpr int MODE_WIDTH = 160;

inline constexpr int HINT_Y = 60;

inline constexpr Color THUMB_FLOOR{16, 16, 32, 255};
inline constexpr Color THUMB_WALL{20, 0, 255, 150};
inline constexpr Color CAPTION_COLOR{200, 200, 200, 255};

}  // namespace settings_layout
