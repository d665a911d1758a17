#pragma once

#include <optional>

#include "config/game_rules.h"
#include "rules/graphlogic.h"

// A ghost's place and path: it walks its path cell by cell, 2 pixels per call.
class GhostWalker {
public:
    explicit GhostWalker(GridPos home, int x = GHOST_START_X, int y = GHOST_START_Y, GridPos pos = {7, 10})
        : x(x), y(y), pos(pos), home(home) {}

    // One step along `way`; arriving on a node's corner takes a call of its own.
    void move();

    static constexpr int STEP = GHOST_STEP;

    int x;
    int y;
    GridPos pos;
    GridPos home;
    std::optional<Path> way;
    bool was_home = false;
    bool can_hit = true;
    // The cell from which the last search found no way home: the maze never changes, so a
    // search from there again would find none either.
    std::optional<GridPos> no_way_home_from;
};
