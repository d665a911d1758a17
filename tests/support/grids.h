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
