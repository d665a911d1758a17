#pragma once

#include <optional>
#include <string_view>

// The set of rules a game is played by. A replay names its mode, and each mode has a board of
// its own.
// Classic: the ghosts wander, one maze wins. Hunt: some ghosts chase the player, they speed up
// with every maze cleared, and a cleared maze is followed by the next until the last life.
enum class GameMode { Classic, Hunt };

// The name a replay and settings.json write for a mode.
constexpr std::string_view mode_name(GameMode mode) {
    switch (mode) {
        case GameMode::Classic: return "classic";
        case GameMode::Hunt: return "hunt";
    }
    return "classic";
}

constexpr std::optional<GameMode> mode_of_name(std::string_view name) {
    if (name == "classic") return GameMode::Classic;
    if (name == "hunt") return GameMode::Hunt;
    return std::nullopt;
}
