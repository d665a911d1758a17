/*
 * Makes a text label from a number of points, changing only the font size of the default style.
 */
#include "objects/score_drawer.h"

#include <string>

namespace {

TextStyle sized(int font_size) {
    TextStyle style;
    style.font_size = font_size;
    return style;
}

}  // namespace

ScoreDrawer::ScoreDrawer(int count_points_text, float x, float y, int font_size, DrawBatch* batch)
    : TextLabel(std::to_string(count_points_text), sized(font_size), x, y, batch), points(count_points_text) {}
