#pragma once

#include <optional>
#include <string>

#include "rules/replay.h"

// What one screen hands the next through the switch itself; each screen reads what is meant
// for it when it is built, and nothing of it stays in the window.
struct SceneSwitch {
    // The game scene: a recorded game to show instead of a new one. The result screens: the
    // game just played, to be recorded with its score.
    std::optional<Replay> replay;
    // The result screens: that game was a replay being watched, someone else's, not to be recorded.
    bool watched = false;
    // Where a watched game and its result screen lead back to: the menu, or the records
    // screen it was chosen on.
    std::string back_to = "menu";
};
