#pragma once

// Text on screen. Provides:
//   TextLabel, TextStyle, HAlign, VAlign   one line of text at an anchor point (text_label.h)
// Internal (internal/): the font catalog (fontconfig), text fitted to a width, the rendered
// text a label caches between frames. Code points and lines themselves are src/text/'s.

#include "platform/text/text_label.h"
