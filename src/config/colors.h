/*
 * Named colours shared as compile-time constants; those given three channels take Color's default
 * alpha of 255, so they are as opaque as those that spell it out.
 */
#pragma once

#include "config/color.h"

inline constexpr Color BLACK{0, 0, 0};
inline constexpr Color WHITE{255, 255, 255, 255};
inline constexpr Color YELLOW{255, 255, 0};
inline constexpr Color GRAY{128, 128, 128};
inline constexpr Color ORANGE{255, 165, 0, 255};
inline constexpr Color BLUE{0, 0, 255, 255};
inline constexpr Color PINK{255, 0, 128, 255};
inline constexpr Color RED{255, 0, 0, 255};
inline constexpr Color GREEN{0, 255, 0, 255};
// Dims the picture behind the pause text.
inline constexpr Color PAUSE_SHADE{0, 0, 0, 160};
