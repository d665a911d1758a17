#include "objects/ghost.h"

#include "config/constants.h"

Ghost::Ghost(DrawBatch& batch, GridPos home, Image img, float x, float y, float width, float height, GridPos pos,
             Color color)
    : BaseObject(x, y, width, height, color, &batch), pos(pos), home(home), img(std::move(img)),
      sprite(this->img, x, y, &batch) {
    sprite.width = width;
    sprite.height = height;
}

void Ghost::move(double) {
    if (!way || way->empty()) return;
    const GridPos next = way->front();
    if (x == static_cast<float>(WALL_SIZE * next.col) && y == static_cast<float>(WALL_SIZE * next.row)) {
        if (next == home) was_home = true;
        pos = next;
        way->erase(way->begin());
    } else if (next.row == pos.row && next.col == pos.col + 1) {
        x += STEP;
    } else if (next.col == pos.col && next.row == pos.row + 1) {
        y += STEP;
    } else if (next.row == pos.row && next.col == pos.col - 1) {
        x -= STEP;
    } else if (next.col == pos.col && next.row == pos.row - 1) {
        y -= STEP;
    }
    sprite.x = x;
    sprite.y = y;
}
