#pragma once

#include <memory>
#include <vector>

#include "rules/field_grid.h"
#include "objects/cherry.h"

// One cherry on the cell the rules placed it on.
class CherryDrawer {
public:
    CherryDrawer(GridPos cell, DrawBatch& batch);

    std::vector<std::unique_ptr<Cherry>> cherry;
    DrawBatch& batch;
};
