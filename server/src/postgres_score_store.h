#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/connection>

#include "group_commit.h"
#include "score_store.h"

// Submissions in a PostgreSQL database that several service instances share. The table and its
// ranking index are created on the first connection, under an advisory lock so instances
// starting together do not race. Each add() returns after its transaction commits (group
// commit, as with SQLite); reads take one of up to `readers` connections.
// A lost or refused connection throws StoreUnavailable and is made again on the next call, so
// the store comes back by itself when the database does.
class PostgresScoreStore : public ScoreStore {
public:
    // Does not fail when the database is down: the first calls then throw StoreUnavailable.
    PostgresScoreStore(const std::string& uri, std::size_t readers);
    ~PostgresScoreStore() override;

    using ScoreStore::add;
    using ScoreStore::best;
    void add(const std::string& player, std::int64_t score, bool verified) override;
    std::vector<ScoreRow> best(std::size_t limit, bool verified_only) override;
    void check() override;

private:
    using Connection = std::unique_ptr<pqxx::connection>;

    Connection connect();
    void write(const std::vector<GroupCommit::Row>& batch);

    // Runs `use` on a reader connection; a connection that failed is dropped, not reused.
    template <class Use>
    auto with_reader(Use use);
    // One try; `reuse` false takes a new connection even when an idle one is there.
    template <class Use>
    auto read_once(Use use, bool reuse);

    std::string uri_;
    std::string redacted_uri_;

    std::mutex schema_mutex_;
    bool schema_ready_ = false;

    Connection writer_;  // used only by the group commit's current writer
    GroupCommit group_commit_{[this](const std::vector<GroupCommit::Row>& batch) { write(batch); }};

    std::mutex readers_mutex_;
    std::condition_variable reader_returned_;
    std::vector<Connection> idle_readers_;
    std::size_t readers_out_ = 0;
    std::size_t max_readers_;
};
