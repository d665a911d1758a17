/*
 * Filled rectangles and circles that pass their public fields to the canvas at each draw, so
 * moving, resizing or recolouring one between draws takes effect without another call.
 */
#include "platform/draw/shapes.h"

#include "platform/draw/canvas.h"

RectangleShape::RectangleShape(float x, float y, float width, float height, Color color, DrawBatch* batch)
    : Drawable(batch), x(x), y(y), width(width), height(height), color(color) {}

void RectangleShape::draw(Canvas& canvas) const { canvas.fill_rect(x, y, width, height, color); }

CircleShape::CircleShape(float x, float y, float radius, Color color, DrawBatch* batch)
    : Drawable(batch), x(x), y(y), radius(radius), color(color) {}

void CircleShape::draw(Canvas& canvas) const { canvas.fill_circle(x, y, radius, color); }
