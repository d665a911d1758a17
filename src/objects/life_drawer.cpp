/*
 * Shows the shared life counter as circles, rebuilding the whole row after a life is taken.
 */
#include "objects/life_drawer.h"

#include "config/colors.h"

LifeDrawer::LifeDrawer(DrawBatch& batch, LifeCount& lives, float x, float y, float r, float g)
    : lives(lives), batch(batch), x(x), y(y), radius(r), gap(g) {
    create();
}

void LifeDrawer::create() {
    circles.clear();
    for (int i = 0; i < lives.counter; ++i) {
        // With the defaults the step is 40, so the centres are 20, 60, 100.
        circles.push_back(std::make_unique<CircleShape>(x + i * (2 * radius + gap), y, radius, RED, &batch));
    }
}

void LifeDrawer::check_life() {
    if (lives.counter <= 0) return;
    lives.remove();
    create();
}
