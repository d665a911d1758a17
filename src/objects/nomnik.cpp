/*
 * Shows the player through one sprite that is replaced at each turn. The new sprite takes over the
 * old one's position, while its size and visibility come from the members.
 */
#include "objects/nomnik.h"

#include "resource_manager.h"

Nomnik::Nomnik(int x, int y, int width, int height, DrawBatch* batch)
    : width(width), height(height), batch(batch), img(load_image("nomnik-right.png")),
      sprite(make_sprite(static_cast<float>(x), static_cast<float>(y))) {}

void Nomnik::face(Steer steer) {
    switch (steer) {
        case Steer::Up: show("nomnik-up.png"); break;
        case Steer::Down: show("nomnik-down.png"); break;
        case Steer::Left: show("nomnik-left.png"); break;
        case Steer::Right: show("nomnik-right.png"); break;
        case Steer::Stop: break;
    }
}

void Nomnik::place(int x, int y) {
    sprite->x = static_cast<float>(x);
    sprite->y = static_cast<float>(y);
}

void Nomnik::set_visible(bool shown) {
    // Stored here too, since the next turn makes its sprite from this member.
    visible = shown;
    sprite->visible = shown;
}

void Nomnik::show(const std::string& image_name) {
    // The image has to change first, as make_sprite reads img; the old sprite stays until the new
    // one has taken its position.
    img = load_image(image_name);
    sprite = make_sprite(sprite->x, sprite->y);
}

std::unique_ptr<Sprite> Nomnik::make_sprite(float x, float y) const {
    auto made = std::make_unique<Sprite>(img, x, y, batch);
    made->width = static_cast<float>(width);
    made->height = static_cast<float>(height);
    made->visible = visible;
    return made;
}
