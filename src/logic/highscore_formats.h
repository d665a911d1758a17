#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/score_entry.h"

// The two formats of the high-score table: the backup file's lines and the service's JSON.

// Rows of a backup file in file order. A line is a name, a blank and a decimal integer
// score: the name is all before the last blank (it may hold spaces or be empty), without
// the blanks around it. Lines without a blank or without a score are skipped.
std::vector<ScoreEntry> parse_backup_text(std::string_view text);

// The first max_rows rows, one "name score" line each. Control characters in a name
// become spaces, so a name never starts a line of its own.
std::string backup_text(const std::vector<ScoreEntry>& rows, std::size_t max_rows);

// The first max_rows usable rows of a GET /scores reply, in the service's order. Throws
// when the reply is not a JSON object, "scores" is not an array or an element is not an
// object; elements whose "player" is not text or "score" not an integer are skipped. A row's
// "id" is kept when it is a whole number (0 or more), else the row has none.
std::vector<ScoreEntry> parse_scores_reply(std::string_view body, std::size_t max_rows);

// The body of a POST /scores; the replay member only when there is one.
std::string submission_body(const std::string& name, long long score, const std::string& replay = "");

// Whether a POST /scores reply says "success" with a true value: present and not false,
// null, 0, "", [] or {}. Throws when the reply is not a JSON object.
bool submission_accepted(std::string_view body);

// A game the service issued: its id, the seed to play it on, its level's id and the Unix
// time after which the service takes no score for it.
struct IssuedGame {
    std::string id;
    std::uint64_t seed = 0;
    std::string level;
    long long expires = 0;

    friend bool operator==(const IssuedGame&, const IssuedGame&) = default;
};

// The body of a POST /games asking for a game on the level with this id.
std::string game_request_body(const std::string& level_id);

// The game of a POST /games reply; nothing when the reply is not a JSON object, or its id,
// seed, level or expiry is missing or out of form (an id as is_game_id takes it, a seed of 16
// hex digits). Other members are ignored.
std::optional<IssuedGame> parse_game_reply(std::string_view body);
