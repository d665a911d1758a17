#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite connection and the statements prepared on it. Not thread-safe: the owner
// serializes its use. Every failure throws std::runtime_error with SQLite's message.
class SqliteConnection {
public:
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    SqliteConnection(const std::filesystem::path& file, int open_flags);

    sqlite3* handle() const { return db_.get(); }
    Statement prepare(const char* sql);
    // Runs a statement to its end, ignoring any rows; returns the first row's first column.
    std::string execute(const char* sql);
    // Runs a prepared statement that returns no rows, then leaves it ready for reuse.
    void run(sqlite3_stmt* statement);
    [[noreturn]] void fail(const std::string& what) const;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};
