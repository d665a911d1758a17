#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <vector>

// The maze: rows of cells, 0 open and 1 wall. Row 0 is the level file's first line and
// the bottom row of the window. Rows may differ in length; users take the column count
// from the first row.
using FieldGrid = std::vector<std::vector<int>>;

// A cell address; rows count upward on the screen.
struct GridPos {
    int row = 0;
    int col = 0;

    friend auto operator<=>(const GridPos&, const GridPos&) = default;
};

template <>
struct std::hash<GridPos> {
    std::size_t operator()(const GridPos& pos) const noexcept {
        return std::hash<long long>{}((static_cast<long long>(pos.row) << 32) ^ static_cast<unsigned>(pos.col));
    }
};

// The cell at (row, col), or a wall when it lies outside the grid or past the end of a
// shorter row.
inline bool is_open_cell(const FieldGrid& field, int row, int col) {
    if (row < 0 || col < 0 || row >= static_cast<int>(field.size())) return false;
    const auto& cells = field[row];
    return col < static_cast<int>(cells.size()) && cells[col] == 0;
}
