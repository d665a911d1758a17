#include "objects/nomnik.h"

#include <array>

#include "resource_manager.h"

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

Nomnik::Nomnik(int x, int y, int width, int height, DrawBatch* batch)
    : x(x), y(y), width(width), height(height), batch(batch), img(load_image("nomnik-right.png")),
      sprite(make_sprite()) {}

void Nomnik::set_window_size(int width, int height) {
    window_width = width;
    window_height = height;
}

void Nomnik::handle_key_press(Key symbol) {
    switch (symbol) {
        case Key::W:
        case Key::Up: face({0, speed}, "nomnik-up.png"); break;
        case Key::S:
        case Key::Down: face({0, -speed}, "nomnik-down.png"); break;
        case Key::A:
        case Key::Left: face({-speed, 0}, "nomnik-left.png"); break;
        case Key::D:
        case Key::Right: face({speed, 0}, "nomnik-right.png"); break;
        case Key::Space: stop(); break;
        default: break;
    }
}

bool Nomnik::can_move(Direction d, const FieldGrid& field, int wall_size) const {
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

bool Nomnik::update(const FieldGrid& field, int wall_size) {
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
    sprite->x = static_cast<float>(x);
    sprite->y = static_cast<float>(y);
    return true;
}

// The facing changes at once, even while the turn itself still waits for an opening.
void Nomnik::face(Direction turn, const std::string& image_name) {
    next_direction = turn;
    img = load_image(image_name);
    sprite = make_sprite();
}

void Nomnik::stop() {
    is_moving = false;
    direction = {};
    next_direction = {};
}

std::unique_ptr<Sprite> Nomnik::make_sprite() const {
    auto made = std::make_unique<Sprite>(img, static_cast<float>(x), static_cast<float>(y), batch);
    made->width = static_cast<float>(width);
    made->height = static_cast<float>(height);
    return made;
}
