#pragma once

#include "platform/draw/shapes.h"

// A thin frame drawn around the control the keyboard would act on.
class FocusFrame {
public:
    FocusFrame(Color color, DrawBatch* batch, float gap = 3);

    // Frames the rectangle (x, y, width, height), a few pixels outside it.
    void around(float x, float y, float width, float height);
    void around(const RectangleShape& shape) { around(shape.x, shape.y, shape.width, shape.height); }
    void hide() { around(-100, -100, 0, 0); }

    RectangleShape top;
    RectangleShape bottom;
    RectangleShape left;
    RectangleShape right;

private:
    float gap_;
};
