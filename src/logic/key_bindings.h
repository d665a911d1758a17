#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/window/input.h"
#include "rules/steer.h"

// The letters that turn the player; the arrows (and a controller's d-pad) always turn it too,
// and Space always stops it.
struct KeyBindings {
    Key up = Key::W;
    Key down = Key::S;
    Key left = Key::A;
    Key right = Key::D;

    bool operator==(const KeyBindings&) const = default;

    Key of(Steer direction) const;
    // Binds the key to the direction; a direction that had the key takes this one's old key,
    // so no key ever turns two ways.
    void bind(Steer direction, Key key);
};

// Every letter but P, which pauses.
bool bindable(Key key);

// "W", "Up", "Space"…; "?" for a key without a name.
std::string key_name(Key key);
// The bindable key of that name, as key_name writes it.
std::optional<Key> bindable_key_named(std::string_view name);
