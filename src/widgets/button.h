#pragma once

#include <string>

#include "config/colors.h"
#include "platform/draw/shapes.h"
#include "platform/text/text_label.h"

// A filled rectangle with a caption centred on it. It does not listen to events: its
// scene passes mouse presses to on_click and decides what a hit does.
class Button : public RectangleShape {
public:
    explicit Button(int x = 0, int y = 0, int width = 200, int height = 50, Color color = GRAY,
                    const std::string& text = "", DrawBatch* batch = nullptr);

    // True when (x, y) lies in the rectangle, all four edges included.
    bool on_click(int x, int y) const;

    TextLabel label;
};
