#pragma once

#include <memory>
#include <vector>

#include "logic/field_grid.h"
#include "objects/cherry.h"

// One cherry on a random open cell; none when the grid has no open cell.
class CherryDrawer {
public:
    CherryDrawer(const FieldGrid& field, DrawBatch& batch);

    static constexpr float RADIUS = 20;
    static constexpr Color COLOR{255, 0, 0};

    std::vector<std::unique_ptr<Cherry>> cherry;
    DrawBatch& batch;
};
