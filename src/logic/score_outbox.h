#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/score_entry.h"
#include "rules/game_mode.h"

// Results the service has not taken yet, oldest first, as kept in the outbox file: one JSON
// object a line, so a torn last line costs that line only. A pending row waits to be sent;
// a kept row was refused by the service and stays only so that the backup keeps it. A row
// may name the file of its game's replay, which is sent along with it.
struct OutboxEntry {
    std::uint64_t id = 0;
    ScoreEntry row;
    bool kept = false;
    std::string replay;  // a file name in the replay folder, or empty
    std::string level;   // the id of the board read when it was recorded, or empty
    GameMode mode = GameMode::Classic;  // the mode of that board

    friend bool operator==(const OutboxEntry&, const OutboxEntry&) = default;
};

class ScoreOutbox {
public:
    static constexpr std::size_t MAX_ENTRIES = 100;

    // Lines that are not a whole entry are skipped.
    static ScoreOutbox parse(std::string_view text);
    std::string text() const;

    // Appends a pending row with a fresh id. Over MAX_ENTRIES the oldest kept rows go first,
    // then the oldest pending ones, which are returned.
    std::vector<OutboxEntry> add(const ScoreEntry& row, const std::string& replay = "", const std::string& level = "",
                                 GameMode mode = GameMode::Classic);
    // False when the id is not held, as for a second acknowledgement of one row.
    bool remove(std::uint64_t id);
    bool keep(std::uint64_t id);
    // Drops the pending rows that the list holds, each listed row matching one entry.
    void drop_listed(const std::vector<ScoreEntry>& listed);

    // The oldest pending row whose id is above the given one (ids grow from old to new).
    std::optional<OutboxEntry> oldest_pending(std::uint64_t after_id = 0) const;
    const std::vector<OutboxEntry>& entries() const { return entries_; }
    // The entries recorded on boards (level and mode) the test accepts, for showing and backing
    // up one board.
    template <typename Test>
    ScoreOutbox only_levels(Test test) const {
        ScoreOutbox some;
        for (const auto& entry : entries_) {
            if (test(entry.level, entry.mode)) some.entries_.push_back(entry);
        }
        return some;
    }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<OutboxEntry> entries_;
};

// Whether the text is 16 lower-case hex digits, as level_id() makes them.
bool is_level_id(std::string_view text);
// Whether a name can be a replay file's in the replay folder: what replay_file_name() makes.
bool is_replay_file_name(std::string_view name);
// The file name a replay is kept under: a hash of its text, so one game saved twice is one file.
std::string replay_file_name(std::string_view replay);

// A row as it reads back from the backup file, to match rows kept there with the outbox's.
ScoreEntry as_stored(const ScoreEntry& row);

// The rows with every outbox row that they do not hold yet, each row matching one entry;
// kept rows only when asked. The added rows go at the end; the order of the others is kept.
std::vector<ScoreEntry> with_outbox_rows(std::vector<ScoreEntry> rows, const ScoreOutbox& outbox, bool with_kept);
