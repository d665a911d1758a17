#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/field_grid.h"
#include "rules/game_mode.h"
#include "rules/simulation.h"
#include "rules/steer.h"

// A steer and the tick on which it was taken.
struct ReplayInput {
    int tick = 0;
    Steer steer = Steer::Stop;

    friend bool operator==(const ReplayInput&, const ReplayInput&) = default;
};

// A recorded game: everything the rules need to play it again, and what it ended with.
struct Replay {
    static constexpr int VERSION = 2;
    // Raised whenever a change of the rules changes what a replay plays to, so a kept replay
    // can be checked again with today's rules.
    static constexpr int RULES = 1;
    static constexpr std::size_t MAX_GAME_ID_CHARS = 128;

    int rules = RULES;
    GameMode mode = GameMode::Classic;
    std::string game;  // the id of the game the service issued; empty when the player's machine chose the seed
    FieldGrid level;
    std::uint64_t seed = 0;
    std::vector<ReplayInput> inputs;  // in the order taken; ticks never go down
    int ticks = 0;  // ticks run until the end
    long long score = 0;  // the final score

    friend bool operator==(const Replay&, const Replay&) = default;
};

class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The replay as text (see docs/replays.md), always in the current version: the text of a
// parsed replay is its one canonical spelling.
std::string replay_text(const Replay& replay);
// Reads replay_text's format, and version 1 (no rules, mode or game: rules 1, classic, none);
// throws ReplayError on anything else, on steers out of order and on steers at or after the end.
Replay parse_replay(std::string_view text);

// A game id as the service issues them: 1 to MAX_GAME_ID_CHARS of A-Z, a-z, 0-9, '_' and '-'.
bool is_game_id(std::string_view id);

// The level's rows as a replay writes them, one line of 0 and 1 each.
std::string level_rows_text(const FieldGrid& level);

struct ReplayRun {
    Outcome outcome = Outcome::Playing;
    long long score = 0;
    int ticks = 0;
    std::vector<GameEvent> events;
};

// Plays the replay's steers on its level and seed until the game ends or the replay's last
// tick has run.
ReplayRun run_replay(const Replay& replay);

// Records the steers of a game as it is played.
class ReplayRecorder {
public:
    ReplayRecorder(FieldGrid level, std::uint64_t seed, GameMode mode = GameMode::Classic);

    void record(int tick, Steer steer) { replay_.inputs.push_back({tick, steer}); }
    // The replay of a game that ended after `ticks` ticks with `score`.
    Replay finish(int ticks, long long score) const;

private:
    Replay replay_;
};

// Events one per line, "tick kind row col value", for golden files and comparisons.
std::string events_text(const std::vector<GameEvent>& events);
