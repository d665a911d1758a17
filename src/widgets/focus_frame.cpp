/*
 * Draws the frame as four bars of LINE thickness, which around() moves and resizes together;
 * hiding is the same move to a spot at negative coordinates.
 */
#include "widgets/focus_frame.h"

namespace {

constexpr float LINE = 3;

void place(RectangleShape& shape, float x, float y, float width, float height) {
    shape.x = x;
    shape.y = y;
    shape.width = width;
    shape.height = height;
}

}  // namespace

FocusFrame::FocusFrame(Color color, DrawBatch* batch, float gap)
    : top(0, 0, 0, 0, color, batch), bottom(0, 0, 0, 0, color, batch), left(0, 0, 0, 0, color, batch),
      right(0, 0, 0, 0, color, batch), gap_(gap) {
    hide();
}

void FocusFrame::around(float x, float y, float width, float height) {
    // With gap 3, x 100 and width 50, the bars span 94 to 156.
    const float outer_x = x - gap_ - LINE;
    const float outer_y = y - gap_ - LINE;
    const float outer_width = width + 2 * (gap_ + LINE);
    const float outer_height = height + 2 * (gap_ + LINE);
    place(bottom, outer_x, outer_y, outer_width, LINE);
    // y grows upwards, so the top bar has the larger y.
    place(top, outer_x, outer_y + outer_height - LINE, outer_width, LINE);
    place(left, outer_x, outer_y, LINE, outer_height);
    place(right, outer_x + outer_width - LINE, outer_y, LINE, outer_height);
}
