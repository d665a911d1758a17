#pragma once

#include <string>

// One high-score row. The name is kept as typed: it may be empty or hold spaces.
struct ScoreEntry {
    std::string name;
    long long score = 0;
    // The service's id of the row, digits, by which its replay is asked for; empty for a row
    // of the player's own files or of a service that gives none.
    std::string id = {};

    friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};
