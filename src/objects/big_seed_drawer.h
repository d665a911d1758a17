#pragma once

#include <memory>
#include <vector>

#include "rules/field_grid.h"
#include "objects/big_seed.h"

// Big pellets on the cells the rules placed them on, on top of the small ones.
class BigSeedDrawer {
public:
    BigSeedDrawer(const std::vector<GridPos>& cells, DrawBatch& batch);

    static constexpr float RADIUS = 20;
    static constexpr Color COLOR{255, 255, 0};

    std::vector<std::unique_ptr<BigSeed>> big_seeds;
};
