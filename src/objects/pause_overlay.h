#pragma once

#include "platform/draw/shapes.h"
#include "platform/text/text_label.h"

class Canvas;

// The picture of a paused game: a shade over the whole window and "Paused" in its middle.
// It belongs to no batch; the game draws it on top only while paused.
class PauseOverlay {
public:
    PauseOverlay(int width, int height);
    void draw(Canvas& canvas) const;

    RectangleShape shade;
    TextLabel label;
};
