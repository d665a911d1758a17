/*
 * Pins down which key steers which way after a bind, and how keys are named. Each case binds on a
 * fresh KeyBindings and compares the whole object, so a stray change to another direction fails
 * too. The name test takes each bindable key to its name and back.
 */
#include "logic/key_bindings.h"

#include <gtest/gtest.h>

TEST(KeyBindings, BindingATakenKeySwapsSoNoKeyTurnsTwoWays) {
    struct Case {
        Steer direction;
        Key key;
        KeyBindings expected;
    };
    // The four keys are for up, down, left and right, at first W, S, A, D; binding Right to A
    // hands the old D to left. An empty {} expects those first keys unchanged.
    const Case cases[] = {
        {Steer::Up, Key::I, {Key::I, Key::S, Key::A, Key::D}},
        {Steer::Up, Key::S, {Key::S, Key::W, Key::A, Key::D}},  // down takes up's old W
        {Steer::Right, Key::A, {Key::W, Key::S, Key::D, Key::A}},
        {Steer::Left, Key::A, {}},                             // the same key again
        {Steer::Up, Key::P, {}},                               // P pauses
        {Steer::Up, Key::Up, {}},                              // the arrows always steer anyway
        {Steer::Down, Key::Digit2, {}},
        {Steer::Stop, Key::K, {}},
    };
    for (const Case& c : cases) {
        KeyBindings keys;
        keys.bind(c.direction, c.key);
        EXPECT_EQ(keys, c.expected) << key_name(c.key);
    }
}

TEST(KeyBindings, NamesReadBackForEveryBindableKey) {
    int letters = 0;
    // Key::Other has to stay the highest value, or keys numbered after it go untried.
    for (int code = 0; code <= static_cast<int>(Key::Other); ++code) {
        const auto key = static_cast<Key>(code);
        if (!bindable(key)) continue;
        ++letters;
        EXPECT_EQ(bindable_key_named(key_name(key)), key) << key_name(key);
    }
    EXPECT_EQ(letters, 25) << "every letter but P";
    for (const char* name : {"P", "Up", "Space", "w", "", "WW", "?"}) EXPECT_EQ(bindable_key_named(name), std::nullopt) << name;
    EXPECT_EQ(key_name(Key::Up), "Up");
    EXPECT_EQ(key_name(Key::Other), "?");
}
