/*
 * An image drawn at its own pixel size unless width or height is changed.
 */
#include "platform/draw/sprite.h"

#include "platform/draw/canvas.h"

// The size is read before image is moved from, because image_ is declared after width and height.
Sprite::Sprite(Image image, float x, float y, DrawBatch* batch)
    : Drawable(batch),
      x(x),
      y(y),
      width(static_cast<float>(image.width())),
      height(static_cast<float>(image.height())),
      image_(std::move(image)) {}

void Sprite::draw(Canvas& canvas) const {
    if (visible) canvas.draw_image(image_, x, y, width, height);
}
