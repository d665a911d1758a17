#pragma once

#include "platform/draw/shapes.h"

// A big pellet; not a kind of Seed, the game tells the two apart by type.
class BigSeed : public CircleShape {
public:
    BigSeed(DrawBatch& batch, float x, float y, float radius, Color color, int score = 10)
        : CircleShape(x, y, radius, color, &batch), score(score) {}

    int score;
};
