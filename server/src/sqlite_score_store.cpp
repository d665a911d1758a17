/*
 * Keeps submissions in one SQLite file through two long-lived connections: a writer used under
 * writer_mutex_ and a read-only reader used under read_mutex_. add() hands its row to the group
 * commit, and write() stores a whole batch in one transaction. Batches and health probes share
 * write_transaction(), which checks that the file is still the one opened, limits the wait for the
 * lock, and commits or rolls back as a unit. Ranked lists and boards are cached on the reading
 * side and fetched again once data_version() shows a commit. Moderation goes through a connection
 * of its own.
 */
#include "sqlite_score_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "game_keys.h"
#include "replay_judge.h"

#include "log_line.h"

namespace {

// Ids only grow (rows are never deleted), so they give the arrival order for ties.
constexpr const char* CREATE_TABLE = R"(
    CREATE TABLE IF NOT EXISTS submissions (
        id          INTEGER PRIMARY KEY,
        player      TEXT    NOT NULL,
        score       INTEGER NOT NULL,
        arrived_at  TEXT    NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
        hidden      INTEGER NOT NULL DEFAULT 0,
        verified    INTEGER NOT NULL DEFAULT 0,
        level       TEXT,
        mode        TEXT    NOT NULL DEFAULT 'classic',
        ticks       INTEGER,
        game        TEXT,
        replay      TEXT,
        replay_hash TEXT,
        client      TEXT
    ))";
constexpr const char* HAS_COLUMN = "SELECT count(*) FROM pragma_table_info('submissions') WHERE name = ?1";
// Files made by earlier versions lack some columns; their rows are unverified, on the shipped level,
// classic games.
constexpr std::pair<const char*, const char*> LATER_COLUMNS[] = {
    {"hidden", "INTEGER NOT NULL DEFAULT 0"},
    {"verified", "INTEGER NOT NULL DEFAULT 0"},
    {"level", "TEXT"},
    {"ticks", "INTEGER"},
    {"game", "TEXT"},
    {"replay", "TEXT"},
    {"replay_hash", "TEXT"},
    {"client", "TEXT"},
    {"mode", "TEXT NOT NULL DEFAULT 'classic'"},
};
// Runs at every open. A row added with an empty level is stored as NULL too, so the next open puts
// it on the shipped level.
constexpr const char* SET_OLD_LEVELS = "UPDATE submissions SET level = ?1 WHERE level IS NULL";
// SQLite uses a partial index only where the query's own WHERE implies the index's condition, so
// the verified queries must keep `verified = 1` spelled out.
constexpr const char* CREATE_VERIFIED_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS verified_by_rank ON submissions (score DESC, id) WHERE verified = 1";
constexpr const char* CREATE_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS submissions_by_rank ON submissions (score DESC, id)";
// Boards were a level's before they were a level and mode's.
constexpr const char* DROP_LEVEL_BOARD_INDEX = "DROP INDEX IF EXISTS board_by_rank";
// Level and mode come first because the board queries fix them by equality: one board's rows then
// lie together, already ordered by score.
constexpr const char* CREATE_BOARD_INDEX =
    "CREATE INDEX IF NOT EXISTS board_by_mode_rank ON submissions (level, mode, score DESC, ticks, id) WHERE verified = 1";
// A game is listed once: the commit decides, whoever else is writing.
constexpr const char* CREATE_GAME_INDEX = "CREATE UNIQUE INDEX IF NOT EXISTS submissions_by_game ON submissions (game)";
// Every hide and unhide, never rewritten.
constexpr const char* CREATE_MODERATION = R"(
    CREATE TABLE IF NOT EXISTS moderation (
        id            INTEGER PRIMARY KEY,
        submission_id INTEGER NOT NULL REFERENCES submissions (id),
        hidden        INTEGER NOT NULL,
        reason        TEXT    NOT NULL,
        changed_at    TEXT    NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
    ))";
// The key of the games this service issues, made once for the file.
constexpr const char* CREATE_SECRET =
    "CREATE TABLE IF NOT EXISTS service_secret (id INTEGER PRIMARY KEY CHECK (id = 1), secret TEXT NOT NULL)";
// Every open offers a fresh secret, but id 1 can be taken only once, so the first one stays and
// later offers are ignored.
constexpr const char* INSERT_SECRET = "INSERT OR IGNORE INTO service_secret (id, secret) VALUES (1, ?1)";
constexpr const char* SELECT_SECRET = "SELECT secret FROM service_secret WHERE id = 1";
// The conflict clause needs the unique index on `game` to exist when this is prepared. NULLs never
// conflict in a unique index, so rows without a game are always inserted.
constexpr const char* INSERT =
    "INSERT INTO submissions (player, score, verified, level, ticks, game, replay, replay_hash, client, mode) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (game) DO NOTHING";
// select_rows() reads these columns by position, 0 for id to 11 for mode, so a change of order
// here must be matched there.
#define ROW_COLUMNS "id, player, score, arrived_at, hidden, ticks, level, verified, game, client, replay_hash, mode"
// The health probe's write: one row, rewritten, so a probe costs what a small submission does.
constexpr const char* CREATE_HEARTBEAT = R"(
    CREATE TABLE IF NOT EXISTS heartbeat (
        id      INTEGER PRIMARY KEY CHECK (id = 1),
        beat_at TEXT    NOT NULL
    ))";
// The first beat inserts row 1 and later ones overwrite it, so the table never holds more than one
// row.
constexpr const char* BEAT =
    "INSERT INTO heartbeat (id, beat_at) VALUES (1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
    "ON CONFLICT (id) DO UPDATE SET beat_at = excluded.beat_at";
constexpr const char* SELECT_RANKED =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE hidden = 0 ORDER BY score DESC, id ASC LIMIT ?1";
constexpr const char* SELECT_VERIFIED_RANKED =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE hidden = 0 AND verified = 1 ORDER BY score DESC, id ASC LIMIT ?1";
// Among equal scores, 900 ticks rank before 1200, and a row without ticks comes after both.
// Without NULLS LAST, SQLite would sort the NULL first.
constexpr const char* SELECT_BOARD =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE hidden = 0 AND level = ?2 AND mode = ?3 "
    "ORDER BY score DESC, ticks ASC NULLS LAST, id ASC LIMIT ?1";
constexpr const char* SELECT_VERIFIED_BOARD =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE hidden = 0 AND verified = 1 AND level = ?2 AND mode = ?3 "
    "ORDER BY score DESC, ticks ASC NULLS LAST, id ASC LIMIT ?1";
constexpr const char* SELECT_NEWEST = "SELECT " ROW_COLUMNS " FROM submissions ORDER BY id DESC LIMIT ?1";
// The limit stays at ?1 and the key at ?2, the places select_rows() binds.
constexpr const char* SELECT_GAME = "SELECT " ROW_COLUMNS " FROM submissions WHERE game = ?2 LIMIT ?1";
#undef ROW_COLUMNS
constexpr const char* SELECT_SHOWN_REPLAY =
    "SELECT replay FROM submissions WHERE id = ?1 AND hidden = 0 AND replay IS NOT NULL";
constexpr const char* SELECT_REPLAYS =
    "SELECT id, score, hidden, replay, mode FROM submissions WHERE replay IS NOT NULL ORDER BY id";
constexpr const char* SELECT_HIDDEN = "SELECT hidden FROM submissions WHERE id = ?1";
constexpr const char* UPDATE_HIDDEN = "UPDATE submissions SET hidden = ?2 WHERE id = ?1";
constexpr const char* INSERT_MODERATION = "INSERT INTO moderation (submission_id, hidden, reason) VALUES (?1, ?2, ?3)";

void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before the
    // statement runs. Passing the length keeps any NUL inside the text.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Empty text is stored as NULL: a row without a game never takes another's place.
void bind_text_or_null(sqlite3_stmt* statement, int index, const std::string& text) {
    if (text.empty()) {
        sqlite3_bind_null(statement, index);
    } else {
        bind_text(statement, index, text);
    }
}

bool has_column(SqliteConnection& connection, const char* name) {
    const auto query = connection.prepare(HAS_COLUMN);
    // SQLITE_STATIC makes no copy, which is enough because `name` outlives the query.
    sqlite3_bind_text(query.get(), 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(query.get()) == SQLITE_ROW && sqlite3_column_int64(query.get(), 0) > 0;
    return found;
}

void run_with_text(SqliteConnection& connection, const char* sql, const std::string& text) {
    const auto statement = connection.prepare(sql);
    bind_text(statement.get(), 1, text);
    connection.run(statement.get());
}

// Opens the writing connection and makes sure the file is set up before anything else uses it.
SqliteConnection open_writer(const std::filesystem::path& file) {
    SqliteConnection writer(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (writer.execute("PRAGMA journal_mode=WAL") != "wal") {
        throw std::runtime_error("cannot switch " + file.string() + " to WAL journal mode");
    }
    // FULL syncs the WAL on every commit: an acknowledged row survives a power cut.
    writer.execute("PRAGMA synchronous=FULL");
    // One transaction, so instances opening a file together do not both add the column.
    writer.execute("BEGIN IMMEDIATE");
    // Leaves an existing table as it is, so the columns an older file lacks are added by the loop
    // below. That must happen before the level update and the indexes, which name those columns.
    writer.execute(CREATE_TABLE);
    for (const auto& [name, type] : LATER_COLUMNS) {
        if (!has_column(writer, name)) writer.execute((std::string("ALTER TABLE submissions ADD COLUMN ") + name + " " + type).c_str());
    }
    run_with_text(writer, SET_OLD_LEVELS, shipped_level_id());
    writer.execute(CREATE_RANK_INDEX);
    writer.execute(CREATE_VERIFIED_RANK_INDEX);
    writer.execute(DROP_LEVEL_BOARD_INDEX);
    writer.execute(CREATE_BOARD_INDEX);
    writer.execute(CREATE_GAME_INDEX);
    writer.execute(CREATE_MODERATION);
    writer.execute(CREATE_SECRET);
    run_with_text(writer, INSERT_SECRET, random_secret_hex());
    writer.execute(CREATE_HEARTBEAT);
    // If a step before this throws, the connection is closed with its transaction open and SQLite
    // rolls everything back, so a file is never left half set up.
    writer.execute("COMMIT");
    return writer;
}

// Failures that pass by themselves or by the host's hand: a lock held elsewhere, a full disk,
// a file made read-only or lost. Clients get 503 and may try again.
bool passes(int code) {
    // Extended codes carry the primary code in their low byte: SQLITE_IOERR_WRITE is 778, and 778
    // & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

// Part milliseconds are dropped, and a deadline already past gives 0 instead of a negative number.
// A busy timeout of 0 means no waiting: a held lock fails at once.
int milliseconds_until(GroupCommit::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - GroupCommit::Clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

// The text is fetched before its size, so the byte count belongs to the UTF-8 form just returned.
// NULL becomes an empty string, the reverse of bind_text_or_null().
std::string column_text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    return text == nullptr ? "" : std::string(text, bytes);
}

}  // namespace

// The writer has to be opened first: the reader is read-only and can create nothing, and its
// statements prepare only once open_writer() has made the tables and columns they name.
SqliteScoreStore::SqliteScoreStore(const std::filesystem::path& file)
    : file_(file),
      writer_(open_writer(file)),
      begin_(writer_.prepare("BEGIN IMMEDIATE")),
      insert_(writer_.prepare(INSERT)),
      commit_(writer_.prepare("COMMIT")),
      rollback_(writer_.prepare("ROLLBACK")),
      heartbeat_(writer_.prepare(BEAT)),
      reader_(file, SQLITE_OPEN_READONLY),
      select_ranked_(reader_.prepare(SELECT_RANKED)),
      select_verified_ranked_(reader_.prepare(SELECT_VERIFIED_RANKED)),
      select_board_(reader_.prepare(SELECT_BOARD)),
      select_verified_board_(reader_.prepare(SELECT_VERIFIED_BOARD)),
      select_newest_(reader_.prepare(SELECT_NEWEST)),
      select_game_(reader_.prepare(SELECT_GAME)),
      select_shown_replay_(reader_.prepare(SELECT_SHOWN_REPLAY)),
      select_replays_(reader_.prepare(SELECT_REPLAYS)),
      data_version_(reader_.prepare("PRAGMA data_version")) {
    struct stat opened {};
    if (::stat(file_.c_str(), &opened) != 0) throw std::runtime_error("cannot find " + file_.string() + " once opened");
    // Device and inode identify the file itself, whatever its path comes to name later;
    // ensure_same_file() compares against them.
    opened_ = {opened.st_dev, opened.st_ino};
}

void SqliteScoreStore::add(const std::string& player, std::int64_t score, bool verified) {
    NewRow row;
    row.player = player;
    row.score = score;
    row.verified = verified;
    row.level = shipped_level_id();
    // The result can be ignored: the row has no game, so it cannot be answered with game_taken.
    add(row);
}

Added SqliteScoreStore::add(const NewRow& row) {
    // The deadline is fixed on entry, so time spent queued behind other rows counts against it.
    const Added added = group_commit_.add(row, Clock::now() + WRITE_LIMIT);
    // Hooks run only for a row that was stored and after its commit; a failed add() has already
    // thrown by here, and a taken game changed nothing.
    if (added == Added::stored) run_commit_hooks({ScoreRow{row.player, row.score}, row.verified, row.level, row.mode});
    return added;
}

// Gives one result per row, in the order of the batch. If the transaction fails the exception
// leaves this method and the results gathered so far are dropped with it.
std::vector<Added> SqliteScoreStore::write(const std::vector<GroupCommit::Row>& batch) {
    std::vector<Added> added;
    write_transaction(group_commit_.batch_deadline(), [this, &batch, &added] {
        for (const NewRow* row : batch) {
            sqlite3_stmt* insert = insert_.get();
            // The numbers follow the column list of INSERT, not the field order of NewRow; mode
            // was put last there, hence 10.
            bind_text(insert, 1, row->player);
            sqlite3_bind_int64(insert, 2, row->score);
            sqlite3_bind_int(insert, 3, row->verified ? 1 : 0);
            bind_text_or_null(insert, 4, row->level);
            if (row->ticks) {
                sqlite3_bind_int64(insert, 5, *row->ticks);
            } else {
                sqlite3_bind_null(insert, 5);
            }
            bind_text_or_null(insert, 6, row->game);
            bind_text_or_null(insert, 7, row->replay);
            bind_text_or_null(insert, 8, row->replay_hash);
            bind_text_or_null(insert, 9, row->client);
            bind_text(insert, 10, row->mode);
            writer_.run(insert);
            // An insert skipped by the conflict clause changes 0 rows. When two rows of one batch
            // carry the same game, the first counts 1 and is stored, and the second counts 0 and
            // is game_taken.
            added.push_back(sqlite3_changes(writer_.handle()) == 1 ? Added::stored : Added::game_taken);
        }
    });
    return added;
}

void SqliteScoreStore::probe_write() {
    // Takes the same mutex, file check, lock and commit as a batch, so it fails where a submission
    // would, but it skips the group commit's queue and runs no hooks.
    write_transaction(Clock::now() + PROBE_WAIT, [this] { writer_.run(heartbeat_.get()); });
}

template <class Statements>
void SqliteScoreStore::write_transaction(Clock::time_point deadline, Statements statements) {
    // The deadline is tested only once the mutex is held, so the time spent waiting for another
    // write in this process is counted too.
    const std::lock_guard lock(writer_mutex_);
    ensure_same_file();
    if (Clock::now() >= deadline) throw StoreUnavailable("the database did not take the write in time");
    // Another process holding the write lock is waited for until the deadline, no longer.
    sqlite3_busy_timeout(writer_.handle(), milliseconds_until(deadline));
    try {
        // BEGIN IMMEDIATE takes the write lock right away, so a lock held by another process shows
        // up here, where there is nothing to roll back yet.
        writer_.run(begin_.get());
    } catch (const std::runtime_error& e) {
        if (passes(sqlite3_extended_errcode(writer_.handle()))) throw StoreUnavailable(e.what());
        throw;
    }
    try {
        statements();
        writer_.run(commit_.get());
    } catch (const std::runtime_error& e) {
        // Read before the rollback, whose own outcome would replace the connection's error code.
        const bool passing = passes(sqlite3_extended_errcode(writer_.handle()));
        // Nothing of a failed batch may stay behind: none of it is acknowledged.
        sqlite3_step(rollback_.get());
        // The rollback is stepped directly, not through run(), which throws: SQLite may have
        // rolled back by itself, for instance on a full disk, and the second error would then hide
        // the first.
        sqlite3_reset(rollback_.get());
        if (passing) throw StoreUnavailable(e.what());
        throw;
    }
    // Committed into a file the path no longer names: the rows are lost with it, so no success.
    ensure_same_file();
}

void SqliteScoreStore::ensure_same_file() {
    struct stat now {};
    // A deleted file stays writable through a descriptor already open, so SQLite may report no
    // error; only asking the path again shows the loss. Inode numbers are unique within one
    // device, so both are compared.
    const bool same = ::stat(file_.c_str(), &now) == 0 && now.st_dev == opened_.device && now.st_ino == opened_.inode;
    if (same) {
        // exchange() returns the earlier state, so the loss and the return are each logged once
        // and not on every write.
        if (file_lost_.exchange(false)) log_line("the database file " + file_.string() + " is back: storing again");
        return;
    }
    if (!file_lost_.exchange(true)) {
        log_line("the database file " + file_.string() +
                 " was deleted or replaced: refusing submissions until the service is restarted or the file is back");
    }
    throw StoreUnavailable("the database file " + file_.string() + " was deleted or replaced");
}

void SqliteScoreStore::check() {
    const std::lock_guard lock(read_mutex_);
    // Asks the reader alone; trouble on the writing side shows in probe_write().
    data_version();
}

std::vector<ScoreRow> SqliteScoreStore::best(std::size_t limit, bool verified_only) {
    const std::lock_guard lock(read_mutex_);
    // ranked_locked() returns by value, and binding the result to a const reference keeps it alive
    // until the end of the method.
    const std::vector<StoredRow>& ranked = ranked_locked(limit, verified_only);
    std::vector<ScoreRow> rows;
    rows.reserve(ranked.size());
    for (const StoredRow& row : ranked) rows.push_back({row.player, row.score});
    return rows;
}

std::vector<StoredRow> SqliteScoreStore::ranked(std::size_t limit) {
    const std::lock_guard lock(read_mutex_);
    return ranked_locked(limit, false);
}

std::vector<StoredRow> SqliteScoreStore::verified_ranked(std::size_t limit) {
    const std::lock_guard lock(read_mutex_);
    return ranked_locked(limit, true);
}

// The caller must hold read_mutex_. This cache has a single slot for the latest limit and
// verified_only, so calls that alternate between two limits query the database each time.
std::vector<StoredRow> SqliteScoreStore::ranked_locked(std::size_t limit, bool verified_only) {
    // The version is read before the rows. A commit landing in between makes the rows newer than
    // their label, which costs one extra query later; the other order could keep old rows under a
    // new version.
    const std::int64_t version = data_version();
    if (version != ranked_version_ || limit != ranked_limit_ || verified_only != ranked_verified_only_) {
        ranked_rows_ = select_rows(verified_only ? select_verified_ranked_.get() : select_ranked_.get(), limit);
        ranked_limit_ = limit;
        ranked_verified_only_ = verified_only;
        ranked_version_ = version;
    }
    return ranked_rows_;
}

std::vector<StoredRow> SqliteScoreStore::board(const std::string& level, const std::string& mode, std::size_t limit,
                                               bool verified_only) {
    const std::lock_guard lock(read_mutex_);
    const std::int64_t version = data_version();
    // One entry for each level, mode, limit and verified flag, so boards asked for in turn do not
    // push each other out as lists do in ranked_locked().
    Board& kept = boards_[{level, mode, limit, verified_only}];
    if (kept.version != version) {
        kept.rows = select_rows(verified_only ? select_verified_board_.get() : select_board_.get(), limit, &level, &mode);
        // Set only after the query succeeded: if select_rows() throws, the entry keeps its old
        // version and the next call tries again.
        kept.version = version;
    }
    return kept.rows;
}

std::optional<StoredRow> SqliteScoreStore::game_row(const std::string& game) {
    const std::lock_guard lock(read_mutex_);
    // The unique index on `game` allows one row at most, so a limit of 1 loses nothing.
    auto rows = select_rows(select_game_.get(), 1, &game);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<std::string> SqliteScoreStore::shown_replay(std::int64_t id) {
    const std::lock_guard lock(read_mutex_);
    sqlite3_stmt* select = select_shown_replay_.get();
    sqlite3_bind_int64(select, 1, id);
    std::optional<std::string> replay;
    const int stepped = sqlite3_step(select);
    // SQLITE_DONE leaves `replay` empty, and so unknown, hidden and replay-less rows look the same
    // to the caller.
    if (stepped == SQLITE_ROW) replay = column_text(select, 0);
    const std::string error = stepped == SQLITE_ROW || stepped == SQLITE_DONE ? "" : sqlite3_errmsg(reader_.handle());
    sqlite3_reset(select);
    if (!error.empty()) throw std::runtime_error("cannot read a replay: " + error);
    return replay;
}

std::vector<KeptReplay> SqliteScoreStore::kept_replays() {
    // Held until every replay has been copied into memory, so the other reads wait while this one
    // runs.
    const std::lock_guard lock(read_mutex_);
    sqlite3_stmt* select = select_replays_.get();
    std::vector<KeptReplay> replays;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(select)) == SQLITE_ROW) {
        replays.push_back({sqlite3_column_int64(select, 0), sqlite3_column_int64(select, 1),
                           sqlite3_column_int64(select, 2) != 0, column_text(select, 3), column_text(select, 4)});
    }
    const std::string error = stepped == SQLITE_DONE ? "" : sqlite3_errmsg(reader_.handle());
    sqlite3_reset(select);
    if (!error.empty()) throw std::runtime_error("cannot read the replays: " + error);
    return replays;
}

std::string SqliteScoreStore::game_secret() {
    const std::lock_guard lock(read_mutex_);
    // Read from the file once and then kept; that is sound because INSERT_SECRET never replaces a
    // secret already stored.
    if (secret_.empty()) secret_ = secret_from_hex(reader_.execute(SELECT_SECRET));
    return secret_;
}

std::vector<StoredRow> SqliteScoreStore::newest(std::size_t limit) {
    const std::lock_guard lock(read_mutex_);
    return select_rows(select_newest_.get(), limit);
}

// Changes whenever another connection, our writer included, has committed to the file.
std::int64_t SqliteScoreStore::data_version() {
    // The number has meaning only against earlier ones from the same connection, so it must always
    // be read through the reader, and the versions kept in the caches come from there too.
    sqlite3_stmt* pragma = data_version_.get();
    const bool read = sqlite3_step(pragma) == SQLITE_ROW;
    const std::int64_t version = read ? sqlite3_column_int64(pragma, 0) : -1;
    sqlite3_reset(pragma);
    if (!read) throw std::runtime_error(std::string("cannot read the data version: ") + sqlite3_errmsg(reader_.handle()));
    return version;
}

// The statement must take its limit at ?1, and `key` and `second_key`, where given, at ?2 and ?3.
// The caller holds read_mutex_, since the prepared statements are shared.
std::vector<StoredRow> SqliteScoreStore::select_rows(sqlite3_stmt* select, std::size_t limit, const std::string* key,
                                                    const std::string* second_key) {
    sqlite3_bind_int64(select, 1, static_cast<sqlite3_int64>(limit));
    // Bindings survive a reset, so a statement with keys must be given them on each call, or it
    // would answer for the previous ones.
    if (key != nullptr) bind_text(select, 2, *key);
    if (second_key != nullptr) bind_text(select, 3, *second_key);
    std::vector<StoredRow> rows;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(select)) == SQLITE_ROW) {
        StoredRow row;
        row.id = sqlite3_column_int64(select, 0);
        row.player = column_text(select, 1);
        row.score = sqlite3_column_int64(select, 2);
        row.arrived_at = column_text(select, 3);
        row.hidden = sqlite3_column_int64(select, 4) != 0;
        // Reading NULL as an integer would give 0, a game of no length, so the type is checked
        // first and `ticks` stays unset.
        if (sqlite3_column_type(select, 5) != SQLITE_NULL) row.ticks = sqlite3_column_int64(select, 5);
        row.level = column_text(select, 6);
        row.verified = sqlite3_column_int64(select, 7) != 0;
        row.game = column_text(select, 8);
        row.client = column_text(select, 9);
        row.replay_hash = column_text(select, 10);
        row.mode = column_text(select, 11);
        rows.push_back(std::move(row));
    }
    // A failure partway through also ends the loop. The message is copied before the reset, and
    // the reset comes before the throw: a statement left on a row would keep its read snapshot
    // open.
    const std::string error = stepped == SQLITE_DONE ? "" : sqlite3_errmsg(reader_.handle());
    sqlite3_reset(select);
    if (!error.empty()) throw std::runtime_error("cannot read the scores: " + error);
    return rows;
}

// Rare and run by hand: a connection of its own, so the writer stays the group commit's alone.
Moderation SqliteScoreStore::set_hidden(std::int64_t id, bool hidden, const std::string& reason) {
    // Without the CREATE flag a missing file is an error here, not a new empty database.
    SqliteConnection connection(file_, SQLITE_OPEN_READWRITE);
    // The setting belongs to a connection, so the writer's does not carry over to this one.
    connection.execute("PRAGMA synchronous=FULL");
    // Taking the write lock before reading means no one can change the flag between the check and
    // the update.
    connection.execute("BEGIN IMMEDIATE");
    try {
        const auto current = connection.prepare(SELECT_HIDDEN);
        sqlite3_bind_int64(current.get(), 1, id);
        const int stepped = sqlite3_step(current.get());
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) connection.fail(SELECT_HIDDEN);
        Moderation found = Moderation::no_such_row;
        if (stepped == SQLITE_ROW) {
            // A row stored with hidden 1 gives already_so when asked to hide and changed when
            // asked to show.
            found = (sqlite3_column_int64(current.get(), 0) != 0) == hidden ? Moderation::already_so : Moderation::changed;
        }
        sqlite3_reset(current.get());
        if (found == Moderation::changed) {
            const auto update = connection.prepare(UPDATE_HIDDEN);
            sqlite3_bind_int64(update.get(), 1, id);
            sqlite3_bind_int(update.get(), 2, hidden ? 1 : 0);
            connection.run(update.get());
            // Written in the same transaction as the flag, so neither the change nor its history
            // entry can exist without the other.
            const auto record = connection.prepare(INSERT_MODERATION);
            sqlite3_bind_int64(record.get(), 1, id);
            sqlite3_bind_int(record.get(), 2, hidden ? 1 : 0);
            sqlite3_bind_text(record.get(), 3, reason.data(), static_cast<int>(reason.size()), SQLITE_TRANSIENT);
            connection.run(record.get());
        }
        connection.execute(found == Moderation::changed ? "COMMIT" : "ROLLBACK");
        // Runs after the COMMIT and with an empty Commit, which tells the hooks that something
        // other than an added row changed.
        if (found == Moderation::changed) run_commit_hooks();
        return found;
    } catch (const std::exception&) {
        // The result is ignored so that a failed rollback cannot replace the exception being
        // rethrown.
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
