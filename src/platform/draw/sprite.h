#pragma once

#include "platform/draw/draw_batch.h"
#include "platform/media/image.h"

// An image drawn with its lower-left corner at (x, y), stretched to width × height.
class Sprite : public Drawable {
public:
    Sprite(Image image, float x, float y, DrawBatch* batch);
    void draw(Canvas& canvas) const override;

    const Image& image() const { return image_; }

    float x;
    float y;
    float width;
    float height;
    bool visible = true;  // a hidden sprite keeps its place in the batch and draws nothing

private:
    Image image_;
};
