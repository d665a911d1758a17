#pragma once

// Key symbols the game tells apart. The main-row digit 2 and the keypad 2, and the
// main Return and the keypad Enter, are different keys. A game controller's d-pad and
// stick arrive as the four arrow keys.
enum class Key {
    Unknown,
    W,
    A,
    S,
    D,
    Space,
    Backspace,
    Return,
    KeypadEnter,
    Digit2,
    Keypad2,
    Escape,
    Up,
    Down,
    Left,
    Right,
    F11,
    P,
    // The other letters, so that the steer keys can be bound to any letter.
    B, C, E, F, G, H, I, J, K, L, M, N, O, Q, R, T, U, V, X, Y, Z,
    Other,
};

using Modifiers = unsigned;
namespace modifier {
inline constexpr Modifiers none = 0;
inline constexpr Modifiers shift = 1u << 0;
inline constexpr Modifiers ctrl = 1u << 1;
inline constexpr Modifiers alt = 1u << 2;
}  // namespace modifier

enum class MouseButton { Left, Middle, Right, Other };
