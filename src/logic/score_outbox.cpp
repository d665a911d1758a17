/*
 * Stores unsent scores as text, one JSON object a line, and compares them with rows from
 * elsewhere. parse() and text() convert between the file's text and entries_; add(), keep() and
 * remove() change the entries, which they identify by id. Comparison with listed rows goes through
 * take_match(), which uses up one listed row per entry, so equal results are counted and not
 * merged.
 */
#include "logic/score_outbox.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "logic/highscore_formats.h"
#include "text/text_lines.h"
#include "rules/level_id.h"

namespace {

using nlohmann::json;

// Id, name and score are required, and a line lacking one, or holding one of the wrong type, gives
// nothing: an id of -1 or a score of 12.5 is refused. The other fields fall back to defaults when
// absent or unusable.
std::optional<OutboxEntry> parse_entry(std::string_view line) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the next check.
    const json object = json::parse(line, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto id = object.find("id");
    const auto name = object.find("name");
    const auto score = object.find("score");
    if (id == object.end() || !id->is_number_unsigned()) return std::nullopt;
    if (name == object.end() || !name->is_string()) return std::nullopt;
    if (score == object.end() || !score->is_number_integer()) return std::nullopt;
    const auto kept = object.find("kept");
    // A replay name that is not one of ours is left out, so no line can name another file.
    const auto replay = object.find("replay");
    std::string replay_name;
    if (replay != object.end() && replay->is_string() && is_replay_file_name(replay->get<std::string>())) {
        replay_name = replay->get<std::string>();
    }
    // Only a level id is taken: it names a backup file.
    const auto level = object.find("level");
    std::string level_id;
    if (level != object.end() && level->is_string() && is_level_id(level->get<std::string>())) {
        level_id = level->get<std::string>();
    }
    // A row without a mode, or one this build does not know, is Classic's, as rows from before modes.
    const auto mode = object.find("mode");
    std::optional<GameMode> board_mode;
    if (mode != object.end() && mode->is_string()) board_mode = mode_of_name(mode->get<std::string>());
    return OutboxEntry{id->get<std::uint64_t>(), {name->get<std::string>(), score->get<long long>()},
                       kept != object.end() && kept->is_boolean() && kept->get<bool>(), std::move(replay_name),
                       std::move(level_id), board_mode.value_or(GameMode::Classic)};
}

// Takes one entry of the pool equal to the row, if any.
bool take_match(std::vector<ScoreEntry>& pool, const ScoreEntry& row) {
    // The other side may have been through the backup format, which can alter a row, so the stored
    // forms are compared as well as the rows themselves.
    const auto stored = as_stored(row);
    const auto match = std::find_if(pool.begin(), pool.end(), [&](const ScoreEntry& held) {
        return held == row || as_stored(held) == stored;
    });
    if (match == pool.end()) return false;
    // Erased so that it cannot match twice: one listed row accounts for one of two equal entries,
    // and the other stays.
    pool.erase(match);
    return true;
}

}  // namespace

ScoreOutbox ScoreOutbox::parse(std::string_view text) {
    ScoreOutbox outbox;
    for (const auto& line : split_lines(text)) {
        // A line that does not parse is skipped, and the order of the rest is kept.
        if (auto entry = parse_entry(line)) outbox.entries_.push_back(std::move(*entry));
    }
    return outbox;
}

std::string ScoreOutbox::text() const {
    std::string text;
    for (const auto& entry : entries_) {
        // Fields at their default are left out, and parse_entry() fills them in again. Each object
        // is dumped without indentation and JSON escapes line breaks inside names, so an entry
        // stays on one line.
        json object{{"id", entry.id}, {"name", entry.row.name}, {"score", entry.row.score}};
        if (entry.kept) object["kept"] = true;
        if (!entry.replay.empty()) object["replay"] = entry.replay;
        if (!entry.level.empty()) object["level"] = entry.level;
        if (entry.mode != GameMode::Classic) object["mode"] = mode_name(entry.mode);
        // Names that are not UTF-8 are written with replacement characters, not refused.
        text += object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    }
    return text;
}

std::vector<OutboxEntry> ScoreOutbox::add(const ScoreEntry& row, const std::string& replay, const std::string& level,
                                          GameMode mode) {
    std::uint64_t next_id = 1;
    // One above the highest id present, whatever the order: 3 and 7 give 8, and an empty outbox
    // gives 1.
    for (const auto& entry : entries_) next_id = std::max(next_id, entry.id + 1);
    entries_.push_back({next_id, row, false, replay, level, mode});
    std::vector<OutboxEntry> dropped;
    while (entries_.size() > MAX_ENTRIES) {
        // Kept rows go first, the earliest of them before the others, since they are never sent.
        // Only when none is left does the first pending row go, and only such rows are returned,
        // for the caller to report.
        auto oldest = std::find_if(entries_.begin(), entries_.end(), [](const OutboxEntry& e) { return e.kept; });
        if (oldest == entries_.end()) {
            oldest = entries_.begin();
            dropped.push_back(*oldest);
        }
        entries_.erase(oldest);
    }
    return dropped;
}

bool ScoreOutbox::remove(std::uint64_t id) {
    return std::erase_if(entries_, [id](const OutboxEntry& entry) { return entry.id == id; }) > 0;
}

bool ScoreOutbox::keep(std::uint64_t id) {
    for (auto& entry : entries_) {
        // The assignment is also the return value, so this marks the entry and returns true.
        if (entry.id == id) return entry.kept = true;
    }
    return false;
}

void ScoreOutbox::drop_listed(const std::vector<ScoreEntry>& listed) {
    std::vector<ScoreEntry> pool = listed;
    // The kept test comes first, so a kept entry stays and does not use up a listed row that a
    // pending one could match.
    std::erase_if(entries_, [&](const OutboxEntry& entry) { return !entry.kept && take_match(pool, entry.row); });
}

std::optional<OutboxEntry> ScoreOutbox::oldest_pending(std::uint64_t after_id) const {
    // Takes the first match in list order, which is the oldest because add() appends with rising
    // ids.
    for (const auto& entry : entries_) {
        if (!entry.kept && entry.id > after_id) return entry;
    }
    return std::nullopt;
}

namespace {

constexpr std::string_view REPLAY_SUFFIX = ".replay";
constexpr std::size_t REPLAY_HASH_DIGITS = 16;

}  // namespace

bool is_level_id(std::string_view text) {
    return text.size() == REPLAY_HASH_DIGITS &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_replay_file_name(std::string_view name) {
    // The length is checked before the cut: 16 digits and the 7 characters of ".replay" make 23.
    // Only digits and a to f pass in front of the suffix, so a name cannot hold a path separator.
    if (name.size() != REPLAY_HASH_DIGITS + REPLAY_SUFFIX.size() || !name.ends_with(REPLAY_SUFFIX)) return false;
    return is_level_id(name.substr(0, REPLAY_HASH_DIGITS));
}

std::string replay_file_name(std::string_view replay) {
    return hex_digits_16(fnv1a_64(replay)) + std::string(REPLAY_SUFFIX);
}

// Writes the row in the backup format and reads it back, which shows what a saved copy would look
// like. A row that does not come back is returned unchanged.
ScoreEntry as_stored(const ScoreEntry& row) {
    const auto rows = parse_backup_text(backup_text({row}, 1));
    return rows.empty() ? row : rows.front();
}

std::vector<ScoreEntry> with_outbox_rows(std::vector<ScoreEntry> rows, const ScoreOutbox& outbox, bool with_kept) {
    // A copy of the rows as given, so rows appended below are not matched by later entries. With
    // one listed row and two equal ones in the outbox, the first uses up the listed row and the
    // second is added.
    std::vector<ScoreEntry> pool = rows;
    for (const auto& entry : outbox.entries()) {
        if ((with_kept || !entry.kept) && !take_match(pool, entry.row)) rows.push_back(entry.row);
    }
    return rows;
}
