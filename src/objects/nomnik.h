#pragma once

#include <memory>
#include <string>

#include "logic/field_grid.h"
#include "platform/draw_batch.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/sprite.h"

// One step of the player, in pixels; (0, 0) at rest.
struct Direction {
    int dx = 0;
    int dy = 0;

    bool is_zero() const { return dx == 0 && dy == 0; }
    friend bool operator==(const Direction&, const Direction&) = default;
};

// The player's character. W, A, S and D, or the arrow keys, buffer a turn that is taken as soon as the cells
// ahead are open; Space stops it. Coordinates move in whole steps of `speed`, so they pass
// exactly through every cell corner on their way.
class Nomnik {
public:
    explicit Nomnik(int x = 0, int y = 704, int width = 63, int height = 63, DrawBatch* batch = nullptr);

    void set_window_size(int width, int height);
    void handle_key_press(Key symbol);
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
    DrawBatch* batch;
    Image img;
    std::unique_ptr<Sprite> sprite;

private:
    void face(Direction turn, const std::string& image_name);
    void stop();
    std::unique_ptr<Sprite> make_sprite() const;
};
