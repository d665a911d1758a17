#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/field_grid.h"
#include "rules/replay.h"

// Why a submission's replay was refused: the HTTP status and the error for the client.
struct ReplayRefusal {
    int status = 422;
    std::string error;
};

// Plays submitted replays again with the game's own rules. A replay passes when it is well
// formed, no longer than MAX_TICKS, played on an accepted level, and ends on the claimed
// score. Safe to call from several worker threads at once.
class ReplayJudge {
public:
    static constexpr int MAX_TICKS = 30 * 60 * 60;  // thirty minutes of play

    // The shipped level is always among the accepted ones.
    explicit ReplayJudge(std::vector<FieldGrid> extra_levels = {});

    // read() and then play().
    std::optional<ReplayRefusal> judge(std::string_view replay_text, std::int64_t claimed_score) const;

    // The cheap checks, before any tick runs: size, form, length, level and the claimed score.
    // Fills `replay` when they pass.
    std::optional<ReplayRefusal> read(std::string_view replay_text, std::int64_t claimed_score, Replay& replay) const;
    // Plays a replay that read() passed: it must end, on its last tick, with its score.
    static std::optional<ReplayRefusal> play(const Replay& replay);

    // The ids of the accepted levels, the shipped one first.
    const std::vector<std::string>& level_ids() const { return level_ids_; }
    // The accepted levels, in the order of their ids.
    const std::vector<FieldGrid>& levels() const { return levels_; }
    bool accepts(const std::string& level_id) const;

private:
    std::vector<FieldGrid> levels_;
    std::vector<std::string> level_ids_;
};

// The level the game ships with, as built into the service, and its id.
FieldGrid shipped_level();
const std::string& shipped_level_id();

// Each file read as the game reads a level, for --level; throws std::runtime_error naming
// the file when one cannot be read or is no level.
std::vector<FieldGrid> read_levels(const std::vector<std::string>& paths);
