#pragma once

// A level whose games end within seconds, for tests of real service processes that must wait
// out a game's length before posting it: one corridor of 13 cells along the player's row, the
// ghosts shut in the walls. The player sweeps it end to end until nothing is left.

#include <string>
#include <vector>

#include "rules/level_text.h"
#include "rules/replay.h"
#include "rules/simulation.h"

inline const std::string QUICK_LEVEL_TEXT = [] {
    std::string text;
    for (int row = 0; row < 12; ++row) text += row == 10 ? "000000000000011111\n" : "111111111111111111\n";
    return text;
}();

inline FieldGrid quick_level() {
    FieldGrid level;
    parse_field_text(QUICK_LEVEL_TEXT, "the quick level", level);
    return level;
}

// Stands still for `idle` ticks (nothing can reach the player), then sweeps right and left
// along the corridor, turning every SWEEP ticks, until the game ends: a long game whose replay
// is a few lines, as costly to check as its ticks.
inline Replay quick_game(std::uint64_t seed, const std::string& game, int idle = 0) {
    constexpr int SWEEP = 12 * 16;
    const int most = idle + 60 * 60;
    const FieldGrid level = quick_level();
    Simulation play(level, seed);
    ReplayRecorder recorder(level, seed);
    std::vector<Steer> steers;
    while (play.outcome() == Outcome::Playing && play.ticks < most) {
        steers.clear();
        const int swept = play.ticks - idle;
        if (swept >= 0 && swept % SWEEP == 0) {
            steers.push_back((swept / SWEEP) % 2 == 0 ? Steer::Right : Steer::Left);
            recorder.record(play.ticks, steers.back());
        }
        play.step(steers);
    }
    Replay replay = recorder.finish(play.ticks, play.final_score());
    replay.game = game;
    return replay;
}
