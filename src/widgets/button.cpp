/*
 * Places the label once, from the constructor's arguments, while the hit test reads the
 * rectangle's current position and size.
 */
#include "widgets/button.h"

// Halves are whole numbers: a width of 75 puts the label 37 from the left.
Button::Button(int x, int y, int width, int height, Color color, const std::string& text, DrawBatch* batch)
    : RectangleShape(x, y, width, height, color, batch),
      label(text,
            {.font_name = DEFAULT_FONT, .font_size = 20, .anchor_x = HAlign::Center, .anchor_y = VAlign::Center,
             .color = BLACK},
            x + width / 2, y + height / 2, batch) {}

bool Button::on_click(int px, int py) const {
    return x <= px && px <= x + width && y <= py && py <= y + height;
}
