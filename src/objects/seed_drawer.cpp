/*
 * Builds one Seed of score 1 at the centre of each cell open_cells returns.
 */
#include "objects/seed_drawer.h"

#include "rules/open_cells.h"

SeedDrawer::SeedDrawer(const FieldGrid& field, DrawBatch& batch) {
    for (const GridPos& cell : open_cells(field)) {
        seeds.push_back(std::make_unique<Seed>(batch, cell_centre_x(cell), cell_centre_y(cell), RADIUS, COLOR, 1));
    }
}
