#pragma once

#include <optional>

// What a key asks of the player: a buffered turn, or a stop. The only input of a game.
enum class Steer : char { Up = 'U', Down = 'D', Left = 'L', Right = 'R', Stop = 'S' };

// The letter a replay writes for a steer is its value.
inline std::optional<Steer> steer_of_letter(char letter) {
    switch (letter) {
        case 'U': return Steer::Up;
        case 'D': return Steer::Down;
        case 'L': return Steer::Left;
        case 'R': return Steer::Right;
        case 'S': return Steer::Stop;
        default: return std::nullopt;
    }
}
