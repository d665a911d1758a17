/*
 * Makes one BigSeed worth 10 points for each given cell, centred on it, in order.
 */
#include "objects/big_seed_drawer.h"

#include "rules/open_cells.h"

BigSeedDrawer::BigSeedDrawer(const std::vector<GridPos>& cells, DrawBatch& batch) {
    for (const GridPos& cell : cells) {
        big_seeds.push_back(std::make_unique<BigSeed>(batch, cell_centre_x(cell), cell_centre_y(cell), RADIUS, COLOR, 10));
    }
}
