#pragma once

#include "rules/field_grid.h"
#include "rules/steer.h"

// One step of the player, in pixels; (0, 0) at rest.
struct Direction {
    int dx = 0;
    int dy = 0;

    bool is_zero() const { return dx == 0 && dy == 0; }
    friend bool operator==(const Direction&, const Direction&) = default;
};

// How the player moves. A turn is buffered and taken as soon as the cells ahead are open;
// Stop drops it. Coordinates move in whole steps of `speed`, so they pass exactly through
// every cell corner on their way.
class PlayerMotion {
public:
    explicit PlayerMotion(int x = 0, int y = 704, int width = 63, int height = 63) : x(x), y(y), width(width), height(height) {}

    void set_window_size(int width, int height);
    void steer(Steer steer);
    // Whether one step in `d` keeps both leading-edge probes on open cells of `field`.
    bool can_move(Direction d, const FieldGrid& field, int wall_size) const;
    // One tick: take the buffered turn if free, then step. True when the position changed.
    bool update(const FieldGrid& field, int wall_size);

    int x;
    int y;
    int width;
    int height;
    int speed = 4;
    Direction direction;
    Direction next_direction;
    bool is_moving = false;
    int window_width = 800;
    int window_height = 600;
};
