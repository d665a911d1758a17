#pragma once

#include <memory>
#include <vector>

#include "rules/field_grid.h"
#include "platform/draw/shapes.h"

// The maze's floor and wall squares, created once into the game's batch.
class FieldDrawer {
public:
    FieldDrawer(const FieldGrid& field, DrawBatch& batch);

    static constexpr Color FLOOR_COLOR{0, 0, 0};
    static constexpr Color WALL_COLOR{20, 0, 255, 150};

    DrawBatch& batch;
    FieldGrid walls;
    int wall_size;
    std::vector<std::unique_ptr<RectangleShape>> cells;
};
