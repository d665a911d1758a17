#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "score_store.h"

struct sqlite3;
struct sqlite3_stmt;

// Submissions in one SQLite file: WAL journal, every commit synced before add() returns.
// The file and its table are created on first open. One connection, used under a lock.
class SqliteScoreStore : public ScoreStore {
public:
    // Throws std::runtime_error with SQLite's message when the file cannot be opened or set up.
    explicit SqliteScoreStore(const std::filesystem::path& file);
    ~SqliteScoreStore() override;
    SqliteScoreStore(const SqliteScoreStore&) = delete;
    SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

    void add(const std::string& player, std::int64_t score) override;
    std::vector<ScoreRow> best(std::size_t limit) override;

private:
    struct ConnectionCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    void execute(const char* sql);
    Statement prepare(const char* sql);
    [[noreturn]] void fail(const std::string& what) const;

    std::mutex mutex_;
    // Declared first so that it is destroyed last, after the statements made on it.
    std::unique_ptr<sqlite3, ConnectionCloser> db_;
    Statement insert_;
    Statement select_best_;
};
