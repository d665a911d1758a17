#include "rules/player_motion.h"

#include <array>

namespace {

struct Probe {
    int x;
    int y;
};

// Floor division: a probe left of or below the grid lands in column or row -1.
int cell_of(int pixel, int wall_size) {
    const int quotient = pixel / wall_size;
    return (pixel % wall_size != 0 && pixel < 0) ? quotient - 1 : quotient;
}

// Bounds come from the first row; a cell past the end of a shorter row counts as a wall.
bool probe_is_open(const FieldGrid& field, Probe probe, int wall_size) {
    if (field.empty()) return false;
    const int row = cell_of(probe.y, wall_size);
    const int col = cell_of(probe.x, wall_size);
    if (col >= static_cast<int>(field.front().size())) return false;
    return is_open_cell(field, row, col);
}

}  // namespace

void PlayerMotion::set_window_size(int width, int height) {
    window_width = width;
    window_height = height;
}

void PlayerMotion::steer(Steer steer) {
    switch (steer) {
        case Steer::Up: next_direction = {0, speed}; break;
        case Steer::Down: next_direction = {0, -speed}; break;
        case Steer::Left: next_direction = {-speed, 0}; break;
        case Steer::Right: next_direction = {speed, 0}; break;
        case Steer::Stop:
            is_moving = false;
            direction = {};
            next_direction = {};
            break;
    }
}

bool PlayerMotion::can_move(Direction d, const FieldGrid& field, int wall_size) const {
    if (d.is_zero()) return false;
    const int nx = x + d.dx;
    const int ny = y + d.dy;
    // Two points of the leading edge, one pixel in from its ends.
    std::array<Probe, 2> probes;
    if (d.dx > 0) {
        probes = {Probe{nx + width, ny + 1}, Probe{nx + width, ny + height - 1}};
    } else if (d.dx < 0) {
        probes = {Probe{nx, ny + 1}, Probe{nx, ny + height - 1}};
    } else if (d.dy > 0) {
        probes = {Probe{nx + 1, ny + height}, Probe{nx + width - 1, ny + height}};
    } else {
        probes = {Probe{nx + 1, ny}, Probe{nx + width - 1, ny}};
    }
    for (const Probe& probe : probes) {
        if (!probe_is_open(field, probe, wall_size)) return false;
    }
    return true;
}

bool PlayerMotion::update(const FieldGrid& field, int wall_size) {
    if (!next_direction.is_zero() && can_move(next_direction, field, wall_size)) {
        direction = next_direction;
        is_moving = true;
        next_direction = {};
    }
    if (!is_moving || direction.is_zero()) return false;
    if (!can_move(direction, field, wall_size)) {
        // A buffered turn survives the stop.
        is_moving = false;
        direction = {};
        return false;
    }
    const int new_x = x + direction.dx;
    const int new_y = y + direction.dy;
    if (new_x < 0 || new_x > window_width - width || new_y < 0 || new_y > window_height - height) return false;
    x = new_x;
    y = new_y;
    return true;
}
