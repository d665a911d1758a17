/*
 * Builds a miniature maze from a floor rectangle, a caption and wall strips, all in the caller's
 * batch. The floor has the full window's proportions even when the grid is smaller.
 */
#include "objects/level_thumbnail.h"

#include <algorithm>

#include "config/constants.h"
#include "config/settings_layout.h"

using namespace settings_layout;

LevelThumbnail::LevelThumbnail(const FieldGrid& grid, const std::string& name, int x, int y, int cell,
                               DrawBatch& batch)
    : floor(static_cast<float>(x), static_cast<float>(y), static_cast<float>(WINDOW_WIDTH * cell),
            static_cast<float>(WINDOW_HEIGHT * cell), THUMB_FLOOR, &batch),
      caption(name, {.font_size = 14, .anchor_x = HAlign::Center, .anchor_y = VAlign::Center, .color = CAPTION_COLOR},
              static_cast<float>(x + WINDOW_WIDTH * cell / 2), static_cast<float>(y - THUMB_CAPTION_DROP), &batch) {
    const int rows = std::min(static_cast<int>(grid.size()), WINDOW_HEIGHT);
    for (int row = 0; row < rows; ++row) {
        const int cols = std::min(static_cast<int>(grid[row].size()), WINDOW_WIDTH);
        // No increment here: a floor cell steps col by one, and a wall run moves it to the run's
        // end.
        for (int col = 0; col < cols;) {
            if (grid[row][col] == 0) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < cols && grid[row][col] != 0) ++col;
            // For a row 0 1 1 0 with cell = 4, start is 1 and col is 3, giving one strip 8 wide at
            // x + 4.
            walls.push_back(std::make_unique<RectangleShape>(
                static_cast<float>(x + start * cell), static_cast<float>(y + row * cell),
                static_cast<float>((col - start) * cell), static_cast<float>(cell), THUMB_WALL, &batch));
        }
    }
}
