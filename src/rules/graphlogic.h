#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "rules/field_grid.h"

class GameRandom;

using Path = std::vector<GridPos>;

// The ghosts' path search: the maze as a table of neighbours, searched breadth-first.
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
};
