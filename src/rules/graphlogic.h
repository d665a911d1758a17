#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "rules/field_grid.h"

class GameRandom;

using Path = std::vector<GridPos>;

// The ghosts' path search: the maze as a table of neighbours, searched breadth-first. A
// search reuses the memory of the one before, so a Graphlogic serves one thread at a time.
class Graphlogic {
public:
    explicit Graphlogic(FieldGrid field);

    // Fills the table and the pool of random goals; call once.
    void field_as_graph();
    // The shortest path from start to goal, both included, or none. With was_home the goal
    // is replaced by an open cell drawn from random. Of equally short paths, the one whose
    // steps come earliest in the order below, left, above, right wins.
    std::optional<Path> bfs(GridPos start, GridPos goal, bool was_home, GameRandom& random) const;

    FieldGrid field;
    // Every open cell with its in-grid neighbours (walls included) below, left, above, right.
    std::unordered_map<GridPos, std::vector<GridPos>> field_graph;
    std::vector<GridPos> may_be_target;

private:
    static constexpr int NO_CELL = -1;

    // The cell's number over the longest row, or NO_CELL off the grid.
    int number_of(GridPos pos) const;
    GridPos cell_at(int number) const { return {number / columns_, number % columns_}; }

    // field_graph by cell number: the neighbours in the same order, NO_CELL after the last;
    // walls have none of their own.
    int columns_ = 0;
    std::vector<std::array<int, 4>> neighbours_;
    std::vector<std::uint8_t> open_;
    // The search's working memory: a cell was reached by the search whose stamp it holds.
    mutable std::vector<std::uint32_t> reached_;
    mutable std::vector<int> came_from_;
    mutable std::vector<int> queue_;
    mutable std::uint32_t stamp_ = 0;
};
