#pragma once

#include "config/color.h"
#include "platform/draw/draw_batch.h"

// The bonus fruit; the game scene gives it its points. Drawn as a pair of berries on a green
// stalk with a leaf, so that it never looks like the round red life markers.
class Cherry : public Drawable {
public:
    Cherry(DrawBatch& batch, float x, float y) : Drawable(&batch), x(x), y(y) {}
    void draw(Canvas& canvas) const override;

    static constexpr Color BERRY{205, 0, 40};
    static constexpr Color SHINE{255, 190, 200};
    static constexpr Color STALK{40, 170, 60};

    float x;  // the centre of its cell
    float y;
};
