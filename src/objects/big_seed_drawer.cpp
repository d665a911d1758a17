#include "objects/big_seed_drawer.h"

#include "logic/open_cells.h"

BigSeedDrawer::BigSeedDrawer(const FieldGrid& field, DrawBatch& batch) {
    const auto cells = shuffled_open_cells(field);
    for (std::size_t i = 0; i < cells.size() && i < COUNT; ++i) {
        big_seeds.push_back(
            std::make_unique<BigSeed>(batch, cell_centre_x(cells[i]), cell_centre_y(cells[i]), RADIUS, COLOR, 10));
    }
}
