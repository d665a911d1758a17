#pragma once

#include <memory>
#include <vector>

#include "rules/life_count.h"
#include "platform/draw/shapes.h"

// The lives as a row of red circles growing to the right from (x, y); the one place where
// a life is taken.
class LifeDrawer {
public:
    LifeDrawer(DrawBatch& batch, LifeCount& lives, float x = 20, float y = 50, float r = 15, float g = 10);

    // Rebuilds the row from the current counter.
    void create();
    // Takes one life and redraws, only while lives are left.
    void check_life();

    LifeCount& lives;
    DrawBatch& batch;
    float x;
    float y;
    float radius;
    float gap;
    std::vector<std::unique_ptr<CircleShape>> circles;
};
