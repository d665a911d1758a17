#include "sqlite_score_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;

// Ids only grow (rows are never deleted), so they give the arrival order for ties.
constexpr const char* CREATE_TABLE = R"(
    CREATE TABLE IF NOT EXISTS submissions (
        id         INTEGER PRIMARY KEY,
        player     TEXT    NOT NULL,
        score      INTEGER NOT NULL,
        arrived_at TEXT    NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
    ))";
constexpr const char* CREATE_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS submissions_by_rank ON submissions (score DESC, id)";
constexpr const char* INSERT = "INSERT INTO submissions (player, score) VALUES (?1, ?2)";
constexpr const char* SELECT_BEST =
    "SELECT player, score FROM submissions ORDER BY score DESC, id ASC LIMIT ?1";

// Leaves a shared statement ready for its next use, whichever way the current one ends.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

}  // namespace

void SqliteScoreStore::ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteScoreStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteScoreStore::SqliteScoreStore(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
    db_.reset(raw);  // SQLite hands out a handle even on failure; it must still be closed.
    if (opened != SQLITE_OK) fail("cannot open " + file.string());

    sqlite3_busy_timeout(db_.get(), BUSY_TIMEOUT_MS);
    const Statement journal = prepare("PRAGMA journal_mode=WAL");
    if (sqlite3_step(journal.get()) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(journal.get(), 0))) != "wal") {
        throw std::runtime_error("cannot switch " + file.string() + " to WAL journal mode");
    }
    // FULL syncs the WAL on every commit: an acknowledged row survives a power cut.
    execute("PRAGMA synchronous=FULL");
    execute(CREATE_TABLE);
    execute(CREATE_RANK_INDEX);
    insert_ = prepare(INSERT);
    select_best_ = prepare(SELECT_BEST);
}

SqliteScoreStore::~SqliteScoreStore() = default;

void SqliteScoreStore::add(const std::string& player, std::int64_t score) {
    const std::lock_guard lock(mutex_);
    const ResetOnExit reset(insert_.get());
    sqlite3_bind_text(insert_.get(), 1, player.data(), static_cast<int>(player.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_.get(), 2, score);
    if (sqlite3_step(insert_.get()) != SQLITE_DONE) fail("cannot store the score");
}

std::vector<ScoreRow> SqliteScoreStore::best(std::size_t limit) {
    const std::lock_guard lock(mutex_);
    const ResetOnExit reset(select_best_.get());
    sqlite3_bind_int64(select_best_.get(), 1, static_cast<sqlite3_int64>(limit));
    std::vector<ScoreRow> rows;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(select_best_.get())) == SQLITE_ROW) {
        const auto* player = reinterpret_cast<const char*>(sqlite3_column_text(select_best_.get(), 0));
        const int player_bytes = sqlite3_column_bytes(select_best_.get(), 0);
        rows.push_back({std::string(player, static_cast<std::size_t>(player_bytes)),
                        sqlite3_column_int64(select_best_.get(), 1)});
    }
    if (stepped != SQLITE_DONE) fail("cannot read the scores");
    return rows;
}

void SqliteScoreStore::execute(const char* sql) {
    const Statement statement = prepare(sql);
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (stepped != SQLITE_DONE) fail(sql);
}

SqliteScoreStore::Statement SqliteScoreStore::prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) fail(sql);
    return Statement(raw);
}

void SqliteScoreStore::fail(const std::string& what) const {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db_.get()));
}
