/*
 * Holds the rules for choosing steering keys and translates keys to names and back. Every lookup
 * or change of a direction goes through slot(), and both bind() and bindable_key_named() ask
 * bindable(), so the two agree on which keys can be chosen.
 */
#include "logic/key_bindings.h"

#include <array>

namespace {

struct Named {
    Key key;
    const char* name;
};

constexpr std::array<Named, 26> LETTERS{{
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"}, {Key::G, "G"},
    {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"}, {Key::M, "M"}, {Key::N, "N"},
    {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"}, {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"},
    {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"}, {Key::Y, "Y"}, {Key::Z, "Z"},
}};

constexpr std::array<Named, 5> OTHERS{{
    {Key::Up, "Up"}, {Key::Down, "Down"}, {Key::Left, "Left"}, {Key::Right, "Right"}, {Key::Space, "Space"},
}};

// Returns the field itself, so bind() can assign through the reference. Stop would land on right
// here, which is why bind() turns it away first.
Key& slot(KeyBindings& keys, Steer direction) {
    switch (direction) {
        case Steer::Up: return keys.up;
        case Steer::Down: return keys.down;
        case Steer::Left: return keys.left;
        default: return keys.right;
    }
}

}  // namespace

Key KeyBindings::of(Steer direction) const {
    // slot() needs a mutable object, so this const method looks the field up in a copy and returns
    // the Key by value.
    KeyBindings copy = *this;
    return slot(copy, direction);
}

void KeyBindings::bind(Steer direction, Key key) {
    if (direction == Steer::Stop || !bindable(key)) return;
    Key& target = slot(*this, direction);
    // Runs before target is overwritten, because the other direction takes target's old key. With
    // the defaults, binding D to Up finds Right holding D and gives it W; then Up becomes D.
    for (Steer other : {Steer::Up, Steer::Down, Steer::Left, Steer::Right}) {
        if (Key& taken = slot(*this, other); other != direction && taken == key) taken = target;
    }
    target = key;
}

bool bindable(Key key) {
    if (key == Key::P) return false;
    for (const Named& letter : LETTERS) {
        if (letter.key == key) return true;
    }
    return false;
}

std::string key_name(Key key) {
    for (const Named& letter : LETTERS) {
        if (letter.key == key) return letter.name;
    }
    for (const Named& other : OTHERS) {
        if (other.key == key) return other.name;
    }
    return "?";
}

std::optional<Key> bindable_key_named(std::string_view name) {
    for (const Named& letter : LETTERS) {
        if (name == letter.name && bindable(letter.key)) return letter.key;
    }
    return std::nullopt;
}
