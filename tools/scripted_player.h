#pragma once

// A player made of dice: it steers at random moments in random directions, from a
// generator of its own, so a (level, game seed, player seed) triple always plays the same
// game. Records replays for the tests and the benchmarks.

#include <cstdint>
#include <vector>

#include "rules/game_random.h"
#include "rules/replay.h"
#include "rules/simulation.h"

struct ScriptedGame {
    Replay replay;
    Outcome outcome = Outcome::Playing;
    std::vector<GameEvent> events;
};

// Plays until the game ends or max_ticks have run; `steer_every` is the mean number of
// ticks between two steers.
inline ScriptedGame play_scripted(const FieldGrid& level, std::uint64_t game_seed, std::uint64_t player_seed,
                                  int max_ticks, int steer_every = 30, GameMode mode = GameMode::Classic) {
    constexpr Steer STEERS[] = {Steer::Up, Steer::Down, Steer::Left, Steer::Right, Steer::Up,
                                Steer::Down, Steer::Left, Steer::Right, Steer::Stop};
    Simulation game(level, game_seed, mode);
    ReplayRecorder recorder(level, game_seed, mode);
    GameRandom dice(player_seed);
    std::vector<Steer> steers;
    while (game.outcome() == Outcome::Playing && game.ticks < max_ticks) {
        steers.clear();
        if (dice.below(static_cast<std::uint64_t>(steer_every)) == 0) {
            steers.push_back(STEERS[dice.below(std::size(STEERS))]);
            recorder.record(game.ticks, steers.back());
        }
        game.step(steers);
    }
    return {recorder.finish(game.ticks, game.final_score()), game.outcome(), std::move(game.events)};
}
