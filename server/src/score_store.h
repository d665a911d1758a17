#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <utility>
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
    std::optional<std::int64_t> ticks;  // the game's length; none for rows without a replay
    std::string level;                  // the level's id (rules/level_id.h)
    std::string mode = "classic";       // the game's mode (rules/game_mode.h)
    bool verified = false;
    std::string game;         // the id of the game the service issued, "" for none
    std::string client;       // a keyed hash of the client's address, never the address
    std::string replay_hash;  // SHA-256 of the canonical replay, "" for none

    bool operator==(const StoredRow&) const = default;
};

// A submission on its way into the store.
struct NewRow {
    std::string player;
    std::int64_t score = 0;
    bool verified = false;
    std::string level;
    std::string mode = "classic";
    std::optional<std::int64_t> ticks;
    std::string game;  // "" for none; otherwise stored at most once
    std::string replay;  // canonical text, "" for none
    std::string replay_hash;
    std::string client;
};

// What add() did: stored the row, or found its game already stored (nothing was written).
enum class Added { stored, game_taken };

// One kept replay, for checking it again with today's rules.
struct KeptReplay {
    std::int64_t id = 0;
    std::int64_t score = 0;
    bool hidden = false;
    std::string replay;
    std::string mode = "classic";  // the row's, which the replay must be played in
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
    // The whole row. A row whose game is already stored is not written (the database's unique
    // index decides, so instances racing on one database store it once). Stores that keep only
    // names and scores drop the rest.
    virtual Added add(const NewRow& row) {
        add(row.player, row.score, row.verified);
        return Added::stored;
    }

    // The best `limit` rows not hidden, highest score first, equal scores in the order they
    // arrived; with verified_only, of the verified rows alone.
    virtual std::vector<ScoreRow> best(std::size_t limit, bool verified_only) = 0;
    std::vector<ScoreRow> best(std::size_t limit) { return best(limit, false); }

    // The same rows as best(), with their ids and arrival times.
    virtual std::vector<StoredRow> ranked(std::size_t limit) = 0;
    // The same of the verified rows alone. Stores that keep no verified column throw.
    virtual std::vector<StoredRow> verified_ranked(std::size_t /*limit*/) {
        throw std::runtime_error("this store keeps no verified rows");
    }

    // One (level, mode) board: its best `limit` rows not hidden, highest score first, then the
    // shorter game, then the earlier arrival; with verified_only, of the verified rows alone.
    // Stores that keep no levels or modes answer with every board's rows.
    virtual std::vector<StoredRow> board(const std::string& /*level*/, const std::string& /*mode*/, std::size_t limit,
                                         bool verified_only) {
        return verified_only ? verified_ranked(limit) : ranked(limit);
    }
    // The level's classic board.
    std::vector<StoredRow> board(const std::string& level, std::size_t limit, bool verified_only) {
        return board(level, "classic", limit, verified_only);
    }

    // The row stored for a game, hidden or not.
    virtual std::optional<StoredRow> game_row(const std::string& /*game*/) { return std::nullopt; }
    // The replay of a row that is not hidden; none for unknown, hidden and replay-less rows.
    virtual std::optional<std::string> shown_replay(std::int64_t /*id*/) { return std::nullopt; }
    // Every kept replay, oldest first.
    virtual std::vector<KeptReplay> kept_replays() { return {}; }
    // The service's secret (32 bytes), made on first use and kept with the rows, so that every
    // instance on one database shares it. Stores that keep none make one per process.
    virtual std::string game_secret();

    // The newest `limit` rows, hidden ones included, newest first.
    virtual std::vector<StoredRow> newest(std::size_t limit) = 0;

    // Hides a row from the top ten or shows it again; the row itself is kept. Every change is
    // recorded with its time and `reason` in the moderation history.
    virtual Moderation set_hidden(std::int64_t id, bool hidden, const std::string& reason) = 0;

    // Returns when the store answers; throws like the others when it does not.
    virtual void check() = 0;

    // Writes as a submission would, without storing one (a heartbeat), and throws like add()
    // when that fails: for the health check. Stores with nothing to write just check().
    virtual void probe_write() { check(); }

    // From any thread: the service is stopping, and no call may run past `latest`; those still
    // under way then fail (a write rolls back). Stores whose calls cannot hang ignore it.
    virtual void stop_calls_by(std::chrono::steady_clock::time_point /*latest*/) {}

    // What a commit changed: one added row, or anything else (a moderation) when `added` is empty.
    struct Commit {
        std::optional<ScoreRow> added;
        bool verified = false;
        std::string level;  // the added row's level
        std::string mode;   // and its mode
    };

    // Runs `committed` after every change committed through this store (add(), set_hidden()),
    // on the committing thread before that call returns, until remove_commit_hook(owner).
    // Stores that cannot tell (reports_commits() false) never run it: callers look themselves.
    void add_commit_hook(const void* owner, std::function<void(const Commit&)> committed) {
        const std::lock_guard lock(hooks_mutex_);
        hooks_.emplace_back(owner, std::move(committed));
    }
    // Once it returns, the owner's hook is not running and never runs again.
    void remove_commit_hook(const void* owner) {
        const std::lock_guard lock(hooks_mutex_);
        std::erase_if(hooks_, [owner](const auto& hook) { return hook.first == owner; });
    }
    virtual bool reports_commits() const { return false; }

    // Blocks until the database announces a change made by another process (another instance,
    // a moderation command), or until `latest`. True when one may have been missed or made;
    // false at `latest` with nothing heard, and at once from stores that hear of none.
    virtual bool await_outside_change(std::chrono::steady_clock::time_point /*latest*/) { return false; }

protected:
    // For stores that report their commits: after each one.
    // Hooks run side by side: commits that end together can share one refresh.
    void run_commit_hooks(const Commit& commit) {
        const std::shared_lock lock(hooks_mutex_);
        for (const auto& hook : hooks_) hook.second(commit);
    }
    void run_commit_hooks() { run_commit_hooks(Commit{}); }

private:
    std::shared_mutex hooks_mutex_;
    std::vector<std::pair<const void*, std::function<void(const Commit&)>>> hooks_;
    std::string process_secret_;  // guarded by hooks_mutex_
};
