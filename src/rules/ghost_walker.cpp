/*
 * Moves a ghost towards the front node of its path and drops that node on arrival.
 */
#include "rules/ghost_walker.h"

void GhostWalker::move() {
    if (!way || way->empty()) return;
    const GridPos next = way->front();
    // pos changes only on arrival, so the branches below compare two neighbouring path nodes.
    if (x == WALL_SIZE * next.col && y == WALL_SIZE * next.row) {
        if (next == home) was_home = true;
        pos = next;
        way->erase(way->begin());
    } else if (next.row == pos.row && next.col == pos.col + 1) {
        x += STEP;
    } else if (next.col == pos.col && next.row == pos.row + 1) {
        y += STEP;
    } else if (next.row == pos.row && next.col == pos.col - 1) {
        x -= STEP;
    } else if (next.col == pos.col && next.row == pos.row - 1) {
        y -= STEP;
    }
}
