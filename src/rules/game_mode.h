#pragma once

#include <optional>
#include <string_view>

// The set of rules a game is played by. A replay names its mode, and each mode has a board of
// its own.
enum class GameMode { Classic };

// The name a replay and settings.json write for a mode.
constexpr std::string_view mode_name(GameMode mode) {
    switch (mode) {
        case GameMode::Classic: return "classic";
    }
    return "classic";
}

constexpr std::optional<GameMode> mode_of_name(std::string_view name) {
    if (name == "classic") return GameMode::Classic;
    return std::nullopt;
}
