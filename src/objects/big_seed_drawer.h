#pragma once

#include <memory>
#include <vector>

#include "logic/field_grid.h"
#include "objects/big_seed.h"

// Big pellets on up to ten distinct random open cells, on top of the small ones.
class BigSeedDrawer {
public:
    BigSeedDrawer(const FieldGrid& field, DrawBatch& batch);

    static constexpr std::size_t COUNT = 10;
    static constexpr float RADIUS = 20;
    static constexpr Color COLOR{255, 255, 0};

    std::vector<std::unique_ptr<BigSeed>> big_seeds;
};
