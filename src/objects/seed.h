/*
 * A circle carrying a score, which is 1 unless the caller passes another.
 */
#pragma once

#include "platform/draw/shapes.h"

// A small pellet.
class Seed : public CircleShape {
public:
    Seed(DrawBatch& batch, float x, float y, float radius, Color color, int score = 1)
        : CircleShape(x, y, radius, color, &batch), score(score) {}

    int score;
};
