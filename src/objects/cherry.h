#pragma once

#include "platform/shapes.h"

// The bonus fruit; the game scene gives it its points.
class Cherry : public CircleShape {
public:
    explicit Cherry(DrawBatch& batch, float x, float y, float radius = 20, Color color = {255, 0, 0})
        : CircleShape(x, y, radius, color, &batch) {}
};
