#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/shapes.h"
#include "platform/text/text_label.h"
#include "rules/field_grid.h"

// A small picture of a maze, its floor at (x, y) and cell pixels a cell, with the level's
// short name under it. Walls are drawn a run of a row at a time; cells past 18 × 12 are
// left out, so an odd level file cannot spill over the screen.
class LevelThumbnail {
public:
    LevelThumbnail(const FieldGrid& grid, const std::string& caption, int x, int y, int cell, DrawBatch& batch);

    RectangleShape floor;
    std::vector<std::unique_ptr<RectangleShape>> walls;
    TextLabel caption;
};
