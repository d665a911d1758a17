#pragma once

#include <initializer_list>
#include <string>

#include "rules/field_grid.h"

// A grid from rows of '0' and '1', row 0 (the bottom of the window) first.
inline FieldGrid grid_of(std::initializer_list<std::string> rows) {
    FieldGrid grid;
    for (const std::string& row : rows) {
        auto& cells = grid.emplace_back();
        for (char cell : row) cells.push_back(cell == '1' ? 1 : 0);
    }
    return grid;
}

// rows × cols open cells.
inline FieldGrid open_grid(int rows, int cols) { return FieldGrid(rows, std::vector<int>(cols, 0)); }

// A level file's text: walls everywhere but the player's row 10, open from column 0 to 4. The
// ghosts' start cell is a wall, so they never get a path and stand still.
inline std::string corridor_level_text() {
    std::string level;
    for (int row = 0; row < 10; ++row) level += "111111111111111111\n";
    return level + "000001111111111111";
}
