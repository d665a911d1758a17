#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/draw/draw_batch.h"
#include "platform/media/image.h"
#include "logic/key_bindings.h"
#include "platform/window/input.h"
#include "platform/draw/sprite.h"
#include "rules/steer.h"

// The bound letters (W, A, S, D unless the player chose others) and the arrows turn, Space
// stops; other keys steer nothing.
std::optional<Steer> steer_of(Key key, const KeyBindings& keys = {});

// The player's picture: it faces the last direction asked for and stands where the rules
// put the player.
class Nomnik {
public:
    explicit Nomnik(int x = 0, int y = 704, int width = 63, int height = 63, DrawBatch* batch = nullptr);

    // The facing changes at once, even while the turn itself still waits for an opening.
    void handle_key_press(Key symbol, const KeyBindings& keys = {});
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
