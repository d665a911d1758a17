#include "objects/cherry_drawer.h"

#include "logic/open_cells.h"

CherryDrawer::CherryDrawer(const FieldGrid& field, DrawBatch& batch) : batch(batch) {
    const auto cells = shuffled_open_cells(field);
    if (cells.empty()) return;
    cherry.push_back(
        std::make_unique<Cherry>(batch, cell_centre_x(cells.front()), cell_centre_y(cells.front()), RADIUS, COLOR));
}
