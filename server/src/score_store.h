#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One accepted submission as the service hands it out.
struct ScoreRow {
    std::string player;
    std::int64_t score = 0;

    bool operator==(const ScoreRow&) const = default;
};

// Where submissions live. The HTTP layer sees only this, so another database (one shared by
// several service instances) can take SQLite's place without touching it.
// Implementations must be safe to call from several worker threads at once.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Returns only once the row is durable; throws std::runtime_error when it could not be stored.
    virtual void add(const std::string& player, std::int64_t score) = 0;

    // The best `limit` rows, highest score first, equal scores in the order they arrived.
    virtual std::vector<ScoreRow> best(std::size_t limit) = 0;
};
