#include "sqlite_connection.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Another process holding the write lock (a second instance on the same file) is waited for.
constexpr int BUSY_TIMEOUT_MS = 5000;

}  // namespace

void SqliteConnection::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

void SqliteConnection::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SqliteConnection::SqliteConnection(const std::filesystem::path& file, int open_flags) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, open_flags | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);  // SQLite hands out a handle even on failure; it must still be closed.
    if (opened != SQLITE_OK) fail("cannot open " + file.string());
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
}

SqliteConnection::Statement SqliteConnection::prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) fail(sql);
    return Statement(raw);
}

std::string SqliteConnection::execute(const char* sql) {
    const Statement statement = prepare(sql);
    std::string first;
    int stepped = sqlite3_step(statement.get());
    if (stepped == SQLITE_ROW && sqlite3_column_text(statement.get(), 0) != nullptr) {
        first = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    }
    while (stepped == SQLITE_ROW) stepped = sqlite3_step(statement.get());
    if (stepped != SQLITE_DONE) fail(sql);
    return first;
}

void SqliteConnection::run(sqlite3_stmt* statement) {
    const int stepped = sqlite3_step(statement);
    // Read the message before the reset, which may replace it.
    const std::string error =
        stepped == SQLITE_DONE ? "" : std::string(sqlite3_sql(statement)) + ": " + sqlite3_errmsg(db_.get());
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!error.empty()) throw std::runtime_error(error);
}

void SqliteConnection::fail(const std::string& what) const {
    throw std::runtime_error(what + ": " + (db_ ? sqlite3_errmsg(db_.get()) : "out of memory"));
}
