#pragma once

#include <string>

// One high-score row. The name is kept as typed: it may be empty or hold spaces.
struct ScoreEntry {
    std::string name;
    long long score = 0;

    friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};
