#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/field_grid.h"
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
    static constexpr int VERSION = 1;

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

// The replay as text (see README, "Replays").
std::string replay_text(const Replay& replay);
// Reads replay_text's format; throws ReplayError on anything else, on steers out of order
// and on steers at or after the end.
Replay parse_replay(std::string_view text);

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
    ReplayRecorder(FieldGrid level, std::uint64_t seed);

    void record(int tick, Steer steer) { replay_.inputs.push_back({tick, steer}); }
    // The replay of a game that ended after `ticks` ticks with `score`.
    Replay finish(int ticks, long long score) const;

private:
    Replay replay_;
};

// Events one per line, "tick kind row col value", for golden files and comparisons.
std::string events_text(const std::vector<GameEvent>& events);
