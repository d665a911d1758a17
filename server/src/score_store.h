#pragma once

#include <chrono>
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

// One submission as the host's moderation tools see it.
struct StoredRow {
    std::int64_t id = 0;
    std::string player;
    std::int64_t score = 0;
    std::string arrived_at;  // UTC, ISO 8601: 2026-12-17T00:29:47.123Z
    bool hidden = false;

    bool operator==(const StoredRow&) const = default;
};

// What a request to hide or show a row found.
enum class Moderation { changed, already_so, no_such_row };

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

    // The best `limit` rows not hidden, highest score first, equal scores in the order they
    // arrived; with verified_only, of the verified rows alone.
    virtual std::vector<ScoreRow> best(std::size_t limit, bool verified_only) = 0;
    std::vector<ScoreRow> best(std::size_t limit) { return best(limit, false); }

    // The same rows as best(), with their ids and arrival times.
    virtual std::vector<StoredRow> ranked(std::size_t limit) = 0;

    // The newest `limit` rows, hidden ones included, newest first.
    virtual std::vector<StoredRow> newest(std::size_t limit) = 0;

    // Hides a row from the top ten or shows it again; the row itself is kept. Every change is
    // recorded with its time and `reason` in the moderation history.
    virtual Moderation set_hidden(std::int64_t id, bool hidden, const std::string& reason) = 0;

    // Returns when the store answers; throws like the others when it does not.
    virtual void check() = 0;

    // From any thread: the service is stopping, and no call may run past `latest`; those still
    // under way then fail (a write rolls back). Stores whose calls cannot hang ignore it.
    virtual void stop_calls_by(std::chrono::steady_clock::time_point /*latest*/) {}
};
