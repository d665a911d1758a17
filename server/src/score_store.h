#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// One accepted submission as the service hands it out.
struct ScoreRow {
    std::string player;
    std::int64_t score = 0;

    bool operator==(const ScoreRow&) const = default;
};

// The store cannot be reached now (its database is down or the connection was lost); the same
// request may succeed later. Other failures are std::runtime_error.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where submissions live. The HTTP layer sees only this, so another database (one shared by
// several service instances) can take SQLite's place without touching it.
// Implementations must be safe to call from several worker threads at once.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Returns only once the row is durable; throws when it could not be stored. A verified row
    // is one whose replay the service played to its score.
    virtual void add(const std::string& player, std::int64_t score, bool verified) = 0;
    void add(const std::string& player, std::int64_t score) { add(player, score, false); }

    // The best `limit` rows, highest score first, equal scores in the order they arrived; with
    // verified_only, of the verified rows alone.
    virtual std::vector<ScoreRow> best(std::size_t limit, bool verified_only) = 0;
    std::vector<ScoreRow> best(std::size_t limit) { return best(limit, false); }

    // Returns when the store answers; throws like the others when it does not.
    virtual void check() = 0;
};
