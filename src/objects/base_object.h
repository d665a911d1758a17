#pragma once

#include "platform/draw/shapes.h"

// A rectangle that carries a game object's position and size.
class BaseObject : public RectangleShape {
public:
    BaseObject(float x, float y, float width, float height, Color color, DrawBatch* batch)
        : RectangleShape(x, y, width, height, color, batch) {}
};
