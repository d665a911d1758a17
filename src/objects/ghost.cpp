/*
 * Keeps a ghost's rectangle and sprite at one position and size.
 */
#include "objects/ghost.h"

// The sprite reads this->img because the parameter is already moved from.
Ghost::Ghost(DrawBatch& batch, Image img, float x, float y, float width, float height, Color color)
    : BaseObject(x, y, width, height, color, &batch), img(std::move(img)), sprite(this->img, x, y, &batch) {
    sprite.width = width;
    sprite.height = height;
}

void Ghost::place(int x, int y) {
    this->x = static_cast<float>(x);
    this->y = static_cast<float>(y);
    sprite.x = this->x;
    sprite.y = this->y;
}
