/*
 * Decides whether a replay backs the score claimed for it, by checking its text and then playing
 * the game again. read() parses it and refuses what can be told without simulation; play() runs
 * the rules and compares the end with what the replay states. A ReplayRefusal carries a status and
 * a message, and nullopt means accepted. The constructor fills the accepted levels, to which
 * read_levels() can supply extra ones.
 */
#include "replay_judge.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/file_limits.h"
#include "rules/level_id.h"
#include "rules/level_text.h"
#include "rules/replay.h"
#include "shipped_level.h"
#include "submission.h"

FieldGrid shipped_level() {
    FieldGrid level;
    parse_field_text(SHIPPED_LEVEL_TEXT, "the shipped level", level);
    return level;
}

const std::string& shipped_level_id() {
    // Computed on the first call only; the language makes this initialization safe between
    // threads.
    static const std::string id = level_id(shipped_level());
    return id;
}

std::vector<FieldGrid> read_levels(const std::vector<std::string>& paths) {
    std::vector<FieldGrid> levels;
    for (const std::string& path : paths) {
        std::ifstream file(path, std::ios::binary);
        // One byte more than allowed, so an oversized file is noticed without reading it whole.
        std::string text(LEVEL_MAX_BYTES + 1, '\0');
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer sets failbit and eofbit but not badbit, so a normal short
        // read passes and gcount() gives its length.
        if (file.bad() || !file.is_open()) throw std::runtime_error("cannot read the level " + path);
        text.resize(static_cast<std::size_t>(file.gcount()));
        if (text.size() > LEVEL_MAX_BYTES) throw std::runtime_error("the level " + path + " is too large");
        FieldGrid level;
        parse_field_text(text, path, level);
        if (level.empty()) throw std::runtime_error("the level " + path + " has no cells");
        levels.push_back(std::move(level));
    }
    return levels;
}

ReplayJudge::ReplayJudge(std::vector<FieldGrid> extra_levels) : levels_(std::move(extra_levels)) {
    // Inserted before the ids are made, so accepts() knows the shipped level even when there are
    // no extra ones.
    levels_.insert(levels_.begin(), shipped_level());
    for (const FieldGrid& level : levels_) level_ids_.push_back(level_id(level));
}

bool ReplayJudge::accepts(const std::string& id) const {
    return std::find(level_ids_.begin(), level_ids_.end(), id) != level_ids_.end();
}

std::optional<ReplayRefusal> ReplayJudge::judge(std::string_view replay_text, std::int64_t claimed_score) const {
    Replay replay;
    if (auto refused = read(replay_text, claimed_score, replay)) return refused;
    return play(replay);
}

// The cheap checks come first: size, form, length and level are refused before any tick runs.
std::optional<ReplayRefusal> ReplayJudge::read(std::string_view replay_text, std::int64_t claimed_score,
                                               Replay& replay) const {
    if (replay_text.size() > MAX_REPLAY_BYTES) {
        return ReplayRefusal{413, "the replay is larger than " + std::to_string(MAX_REPLAY_BYTES) + " bytes"};
    }
    try {
        replay = parse_replay(replay_text);
    } catch (const ReplayError& error) {
        return ReplayRefusal{422, std::string("the replay is not well formed: ") + error.what()};
    }
    if (replay.ticks > MAX_TICKS) return ReplayRefusal{422, "the replay is longer than 30 minutes of play"};
    if (replay.rules != Replay::RULES) return ReplayRefusal{422, "the replay is played by other rules"};
    if (std::find(levels_.begin(), levels_.end(), replay.level) == levels_.end()) {
        return ReplayRefusal{422, "the replay is played on a level this service does not accept"};
    }
    // Ties the claim to the replay's stated score; play() then ties that score to the simulated
    // one.
    if (replay.score != claimed_score) return ReplayRefusal{422, "the replay ends with another score"};
    return std::nullopt;
}

// Expects a replay that read() has passed, because the tick limit and the level are not checked
// again here.
std::optional<ReplayRefusal> ReplayJudge::play(const Replay& replay) {
    const ReplayRun run = run_replay(replay);
    if (run.outcome != Outcome::GameOver && run.outcome != Outcome::Won) {
        return ReplayRefusal{422, "the replay does not play to the end of a game"};
    }
    // A replay stating 900 ticks whose game ends after 850 is refused, even if the score matches.
    if (run.ticks != replay.ticks) return ReplayRefusal{422, "the replay's game ends on another tick"};
    if (run.score != replay.score) return ReplayRefusal{422, "the replay plays to another score"};
    return std::nullopt;
}
