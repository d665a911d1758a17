#pragma once

#include <memory>
#include <string>

#include "platform/draw/draw_batch.h"
#include "platform/media/image.h"
#include "platform/draw/sprite.h"
#include "rules/steer.h"

// The player's picture: it faces the last direction asked for and stands where the rules
// put the player.
class Nomnik {
public:
    explicit Nomnik(int x = 0, int y = 704, int width = 63, int height = 63, DrawBatch* batch = nullptr);

    // The facing changes at once, even while the turn itself still waits for an opening;
    // Stop keeps it.
    void face(Steer steer);
    void place(int x, int y);
    // Hidden and shown again while it blinks after a lost life; a turn keeps it hidden.
    void set_visible(bool visible);

    int width;
    int height;
    DrawBatch* batch;
    Image img;
    bool visible = true;  // before the sprite, which is made with it
    std::unique_ptr<Sprite> sprite;

private:
    void show(const std::string& image_name);
    std::unique_ptr<Sprite> make_sprite(float x, float y) const;
};
