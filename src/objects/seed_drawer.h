#pragma once

#include <memory>
#include <vector>

#include "rules/field_grid.h"
#include "objects/seed.h"

// A small pellet on every open cell, row-major.
class SeedDrawer {
public:
    SeedDrawer(const FieldGrid& field, DrawBatch& batch);

    static constexpr float RADIUS = 10;
    static constexpr Color COLOR{255, 255, 0};

    std::vector<std::unique_ptr<Seed>> seeds;
};
