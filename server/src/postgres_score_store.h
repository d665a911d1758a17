#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/connection>
#include <pqxx/result>

#include "call_deadlines.h"
#include "group_commit.h"
#include "postgres_change_listener.h"
#include "score_store.h"

// Submissions in a PostgreSQL database that several service instances share. The table and its
// ranking index are created on the first connection, under an advisory lock so instances
// starting together do not race. Each add() returns after its transaction commits (group
// commit, as with SQLite); reads take one of up to `readers` connections.
// A lost or refused connection throws StoreUnavailable and is made again on the next call, so
// the store comes back by itself when the database does. Every call ends within CALL_LIMIT,
// whatever the database does (a stopped server, a cut network): past it the call's connection
// is shut down and dropped, and an unfinished write rolls back.
// Every change to the submissions is announced on a channel (a trigger), so instances that keep
// the top ten in memory hear of each other's commits.
class PostgresScoreStore : public ScoreStore {
public:
    // Does not fail when the database is down: the first calls then throw StoreUnavailable.
    PostgresScoreStore(const std::string& uri, std::size_t readers);
    ~PostgresScoreStore() override;

    using ScoreStore::add;
    using ScoreStore::best;
    using ScoreStore::board;
    void add(const std::string& player, std::int64_t score, bool verified) override;
    std::vector<ScoreRow> best(std::size_t limit, bool verified_only) override;
    std::vector<StoredRow> ranked(std::size_t limit) override;
    std::vector<StoredRow> verified_ranked(std::size_t limit) override;
    Added add(const NewRow& row) override;
    std::vector<StoredRow> board(const std::string& level, const std::string& mode, std::size_t limit,
                                 bool verified_only) override;
    std::optional<StoredRow> game_row(const std::string& game) override;
    std::optional<std::string> shown_replay(std::int64_t id) override;
    std::vector<KeptReplay> kept_replays() override;
    std::string game_secret() override;
    std::vector<StoredRow> newest(std::size_t limit) override;
    Moderation set_hidden(std::int64_t id, bool hidden, const std::string& reason) override;
    void check() override;
    void probe_write() override;
    void stop_calls_by(std::chrono::steady_clock::time_point latest) override { deadlines_.cap(latest); }
    bool reports_commits() const override { return true; }
    bool await_outside_change(std::chrono::steady_clock::time_point latest) override;

    static constexpr std::chrono::milliseconds CALL_LIMIT{2500};

private:
    using Connection = std::unique_ptr<pqxx::connection>;

    using Clock = CallDeadlines::Clock;

    Connection connect(Clock::time_point deadline);
    std::vector<StoredRow> stored_rows(const char* statement, std::size_t limit, const std::string* key = nullptr,
                                       const std::string* second_key = nullptr);
    std::vector<Added> write(const std::vector<GroupCommit::Row>& batch);
    static std::vector<Added> outcomes(const std::vector<GroupCommit::Row>& batch, const pqxx::result& inserted);
    Clock::time_point deadline_from_now() const { return deadlines_.capped(Clock::now() + CALL_LIMIT); }

    // Runs `use` on a reader connection; a connection that failed is dropped, not reused.
    template <class Use>
    auto with_reader(Use use);
    // One try; `reuse` false takes a new connection even when an idle one is there.
    template <class Use>
    auto read_once(Use use, bool reuse, Clock::time_point deadline);

    // First, so it outlives every connection it watches.
    CallDeadlines deadlines_;
    std::string uri_;
    std::string redacted_uri_;

    std::mutex listener_mutex_;
    PostgresChangeListener listener_;

    std::mutex schema_mutex_;
    bool schema_ready_ = false;

    std::mutex secret_mutex_;
    std::string secret_;

    Connection writer_;  // used only by the group commit's current writer
    GroupCommit group_commit_{[this](const std::vector<GroupCommit::Row>& batch) { return write(batch); }};

    std::mutex readers_mutex_;
    std::condition_variable reader_returned_;
    std::vector<Connection> idle_readers_;
    std::size_t readers_out_ = 0;
    std::size_t max_readers_;
};
