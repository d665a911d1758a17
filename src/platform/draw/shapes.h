#pragma once

#include "config/color.h"
#include "platform/draw/draw_batch.h"

// Positions are window pixels, origin at the bottom-left corner, y upward.

// A filled rectangle; (x, y) is its lower-left corner.
class RectangleShape : public Drawable {
public:
    RectangleShape(float x, float y, float width, float height, Color color, DrawBatch* batch);
    void draw(Canvas& canvas) const override;

    float x;
    float y;
    float width;
    float height;
    Color color;
};

// A filled circle; (x, y) is its centre.
class CircleShape : public Drawable {
public:
    CircleShape(float x, float y, float radius, Color color, DrawBatch* batch);
    void draw(Canvas& canvas) const override;

    float x;
    float y;
    float radius;
    Color color;
};
