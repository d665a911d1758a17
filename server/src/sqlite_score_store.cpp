#include "sqlite_score_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Ids only grow (rows are never deleted), so they give the arrival order for ties.
constexpr const char* CREATE_TABLE = R"(
    CREATE TABLE IF NOT EXISTS submissions (
        id         INTEGER PRIMARY KEY,
        player     TEXT    NOT NULL,
        score      INTEGER NOT NULL,
        verified   INTEGER NOT NULL DEFAULT 0,
        arrived_at TEXT    NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
    ))";
constexpr const char* CREATE_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS submissions_by_rank ON submissions (score DESC, id)";
// Files made before replays were verified get the column, their rows unverified.
constexpr const char* ADD_VERIFIED = "ALTER TABLE submissions ADD COLUMN verified INTEGER NOT NULL DEFAULT 0";
constexpr const char* CREATE_VERIFIED_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS verified_by_rank ON submissions (score DESC, id) WHERE verified = 1";
constexpr const char* INSERT = "INSERT INTO submissions (player, score, verified) VALUES (?1, ?2, ?3)";
constexpr const char* SELECT_BEST = "SELECT player, score FROM submissions ORDER BY score DESC, id ASC LIMIT ?1";
constexpr const char* SELECT_VERIFIED_BEST =
    "SELECT player, score FROM submissions WHERE verified = 1 ORDER BY score DESC, id ASC LIMIT ?1";

// Opens the writing connection and makes sure the file is set up before anything else uses it.
SqliteConnection open_writer(const std::filesystem::path& file) {
    SqliteConnection writer(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (writer.execute("PRAGMA journal_mode=WAL") != "wal") {
        throw std::runtime_error("cannot switch " + file.string() + " to WAL journal mode");
    }
    // FULL syncs the WAL on every commit: an acknowledged row survives a power cut.
    writer.execute("PRAGMA synchronous=FULL");
    writer.execute(CREATE_TABLE);
    writer.execute(CREATE_RANK_INDEX);
    try {
        writer.execute(ADD_VERIFIED);
    } catch (const std::runtime_error&) {
        // The column is there already.
    }
    writer.execute(CREATE_VERIFIED_RANK_INDEX);
    return writer;
}

}  // namespace

SqliteScoreStore::SqliteScoreStore(const std::filesystem::path& file)
    : writer_(open_writer(file)),
      begin_(writer_.prepare("BEGIN IMMEDIATE")),
      insert_(writer_.prepare(INSERT)),
      commit_(writer_.prepare("COMMIT")),
      rollback_(writer_.prepare("ROLLBACK")),
      reader_(file, SQLITE_OPEN_READONLY),
      select_best_(reader_.prepare(SELECT_BEST)),
      select_verified_best_(reader_.prepare(SELECT_VERIFIED_BEST)),
      data_version_(reader_.prepare("PRAGMA data_version")) {}

void SqliteScoreStore::add(const std::string& player, std::int64_t score, bool verified) {
    group_commit_.add(player, score, verified);
}

void SqliteScoreStore::write(const std::vector<GroupCommit::Row>& batch) {
    writer_.run(begin_.get());
    try {
        for (const GroupCommit::Row& row : batch) {
            sqlite3_bind_text(insert_.get(), 1, row.player->data(), static_cast<int>(row.player->size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert_.get(), 2, row.score);
            sqlite3_bind_int(insert_.get(), 3, row.verified ? 1 : 0);
            writer_.run(insert_.get());
        }
        writer_.run(commit_.get());
    } catch (const std::exception&) {
        // Nothing of a failed batch may stay behind: none of it is acknowledged.
        sqlite3_step(rollback_.get());
        sqlite3_reset(rollback_.get());
        throw;
    }
}

void SqliteScoreStore::check() {
    const std::lock_guard lock(read_mutex_);
    data_version();
}

std::vector<ScoreRow> SqliteScoreStore::best(std::size_t limit, bool verified_only) {
    const std::lock_guard lock(read_mutex_);
    const std::int64_t version = data_version();
    if (version != best_version_ || limit != best_limit_ || verified_only != best_verified_only_) {
        best_rows_ = select_best(limit, verified_only);
        best_limit_ = limit;
        best_verified_only_ = verified_only;
        best_version_ = version;
    }
    return best_rows_;
}

// Changes whenever another connection, our writer included, has committed to the file.
std::int64_t SqliteScoreStore::data_version() {
    sqlite3_stmt* pragma = data_version_.get();
    const bool read = sqlite3_step(pragma) == SQLITE_ROW;
    const std::int64_t version = read ? sqlite3_column_int64(pragma, 0) : -1;
    sqlite3_reset(pragma);
    if (!read) throw std::runtime_error(std::string("cannot read the data version: ") + sqlite3_errmsg(reader_.handle()));
    return version;
}

std::vector<ScoreRow> SqliteScoreStore::select_best(std::size_t limit, bool verified_only) {
    sqlite3_stmt* select = verified_only ? select_verified_best_.get() : select_best_.get();
    sqlite3_bind_int64(select, 1, static_cast<sqlite3_int64>(limit));
    std::vector<ScoreRow> rows;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* player = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const auto player_bytes = static_cast<std::size_t>(sqlite3_column_bytes(select, 0));
        rows.push_back({player == nullptr ? "" : std::string(player, player_bytes), sqlite3_column_int64(select, 1)});
    }
    const std::string error = stepped == SQLITE_DONE ? "" : sqlite3_errmsg(reader_.handle());
    sqlite3_reset(select);
    if (!error.empty()) throw std::runtime_error("cannot read the scores: " + error);
    return rows;
}
