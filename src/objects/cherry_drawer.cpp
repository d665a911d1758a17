/*
 * Puts a single Cherry into the batch at its cell's centre.
 */
#include "objects/cherry_drawer.h"

#include "rules/open_cells.h"

CherryDrawer::CherryDrawer(GridPos cell, DrawBatch& batch) : batch(batch) {
    cherry.push_back(std::make_unique<Cherry>(batch, cell_centre_x(cell), cell_centre_y(cell)));
}
