#include "postgres_score_store.h"

#include <pqxx/pqxx>

#include <set>

#include "game_keys.h"
#include "log_line.h"
#include "postgres_uri.h"
#include "replay_judge.h"

namespace {

// Any fixed number: instances take this advisory lock while they create the schema.
constexpr long long SCHEMA_LOCK = 0x6e6f6d6e696bLL;

// The id gives the arrival order for ties; ids are never reused.
constexpr const char* CREATE_TABLE = R"(
    CREATE TABLE IF NOT EXISTS submissions (
        id         BIGSERIAL   PRIMARY KEY,
        player     TEXT        NOT NULL,
        score      BIGINT      NOT NULL,
        arrived_at TIMESTAMPTZ NOT NULL DEFAULT now(),
        hidden     BOOLEAN     NOT NULL DEFAULT false,
        verified   BOOLEAN     NOT NULL DEFAULT false
    ))";
// Added by later versions; rows kept before them are unverified, on the shipped level, classic games.
constexpr const char* ADD_LATER_COLUMNS = R"(
    ALTER TABLE submissions
        ADD COLUMN IF NOT EXISTS level       TEXT,
        ADD COLUMN IF NOT EXISTS ticks       BIGINT,
        ADD COLUMN IF NOT EXISTS game        TEXT,
        ADD COLUMN IF NOT EXISTS replay      TEXT,
        ADD COLUMN IF NOT EXISTS replay_hash TEXT,
        ADD COLUMN IF NOT EXISTS client      TEXT,
        ADD COLUMN IF NOT EXISTS mode        TEXT NOT NULL DEFAULT 'classic')";
constexpr const char* SET_OLD_LEVELS = "UPDATE submissions SET level = $1 WHERE level IS NULL";
// Boards were a level's before they were a level and mode's.
constexpr const char* DROP_LEVEL_BOARD_INDEX = "DROP INDEX IF EXISTS board_by_rank";
constexpr const char* CREATE_BOARD_INDEX =
    "CREATE INDEX IF NOT EXISTS board_by_mode_rank ON submissions (level, mode, score DESC, ticks, id) WHERE verified";
// A game is listed once: the commit decides, whichever instance it comes through.
constexpr const char* CREATE_GAME_INDEX = "CREATE UNIQUE INDEX IF NOT EXISTS submissions_by_game ON submissions (game)";
// The key of the games the instances on this database issue: one for them all.
constexpr const char* CREATE_SECRET =
    "CREATE TABLE IF NOT EXISTS service_secret (id INTEGER PRIMARY KEY CHECK (id = 1), secret TEXT NOT NULL)";
constexpr const char* INSERT_SECRET = "INSERT INTO service_secret (id, secret) VALUES (1, $1) ON CONFLICT (id) DO NOTHING";
constexpr const char* SELECT_SECRET = "SELECT secret FROM service_secret WHERE id = 1";
// Tables made before rows could be hidden lack the column.
constexpr const char* ADD_HIDDEN = "ALTER TABLE submissions ADD COLUMN IF NOT EXISTS hidden BOOLEAN NOT NULL DEFAULT false";
// Tables made before replays were played again lack this one; their rows count as unverified.
constexpr const char* ADD_VERIFIED =
    "ALTER TABLE submissions ADD COLUMN IF NOT EXISTS verified BOOLEAN NOT NULL DEFAULT false";
constexpr const char* CREATE_VERIFIED_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS verified_by_rank ON submissions (score DESC, id) WHERE verified";
// Every hide and unhide, never rewritten.
constexpr const char* CREATE_MODERATION = R"(
    CREATE TABLE IF NOT EXISTS moderation (
        id            BIGSERIAL   PRIMARY KEY,
        submission_id BIGINT      NOT NULL REFERENCES submissions (id),
        hidden        BOOLEAN     NOT NULL,
        reason        TEXT        NOT NULL,
        changed_at    TIMESTAMPTZ NOT NULL DEFAULT now()
    ))";
constexpr const char* CREATE_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS submissions_by_rank ON submissions (score DESC, id)";
// Every statement that changes the submissions announces it when its transaction commits,
// whoever runs it: the instances, the moderation commands, a host's own SQL.
constexpr const char* CREATE_NOTIFY_FUNCTION = R"(
    CREATE OR REPLACE FUNCTION nomnik_submissions_changed() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
        PERFORM pg_notify('nomnik_submissions', '');
        RETURN NULL;
    END
    $$)";
constexpr const char* CREATE_NOTIFY_TRIGGER = R"(
    DO $$
    BEGIN
        IF NOT EXISTS (SELECT 1 FROM pg_trigger
                       WHERE tgname = 'submissions_changed' AND tgrelid = 'submissions'::regclass) THEN
            CREATE TRIGGER submissions_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON submissions
                FOR EACH STATEMENT EXECUTE FUNCTION nomnik_submissions_changed();
        END IF;
    END
    $$)";
// The health probe's write, committed like a submission: a read-only server (a standby after a
// failover, default_transaction_read_only) refuses it as it would a submission.
constexpr const char* CREATE_HEARTBEAT = R"(
    CREATE TABLE IF NOT EXISTS heartbeat (
        id      INTEGER     PRIMARY KEY CHECK (id = 1),
        beat_at TIMESTAMPTZ NOT NULL
    ))";
constexpr const char* BEAT =
    "INSERT INTO heartbeat (id, beat_at) VALUES (1, now()) ON CONFLICT (id) DO UPDATE SET beat_at = excluded.beat_at";
constexpr const char* INSERT_ROWS =
    "INSERT INTO submissions (player, score, verified, level, ticks, game, replay, replay_hash, client, mode) VALUES ";
constexpr std::size_t INSERT_COLUMNS = 10;
// Rows whose game is already there are skipped; the games that went in come back.
constexpr const char* INSERT_ROWS_END = " ON CONFLICT (game) DO NOTHING RETURNING game";
#define ROW_COLUMNS                                                                                               \
    "id, player, score, to_char(arrived_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), hidden, ticks, " \
    "level, verified, game, client, replay_hash, mode"
constexpr const char* SELECT_BEST =
    "SELECT player, score FROM submissions WHERE NOT hidden ORDER BY score DESC, id ASC LIMIT $1";
constexpr const char* SELECT_VERIFIED_BEST =
    "SELECT player, score FROM submissions WHERE NOT hidden AND verified ORDER BY score DESC, id ASC LIMIT $1";
// Times in the same text as SQLite's, whatever the server's time zone.
constexpr const char* SELECT_RANKED =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE NOT hidden ORDER BY score DESC, id ASC LIMIT $1";
constexpr const char* SELECT_VERIFIED_RANKED =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE NOT hidden AND verified ORDER BY score DESC, id ASC LIMIT $1";
constexpr const char* SELECT_BOARD =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE NOT hidden AND level = $2 AND mode = $3 "
    "ORDER BY score DESC, ticks ASC NULLS LAST, id ASC LIMIT $1";
constexpr const char* SELECT_VERIFIED_BOARD =
    "SELECT " ROW_COLUMNS " FROM submissions WHERE NOT hidden AND verified AND level = $2 AND mode = $3 "
    "ORDER BY score DESC, ticks ASC NULLS LAST, id ASC LIMIT $1";
constexpr const char* SELECT_NEWEST = "SELECT " ROW_COLUMNS " FROM submissions ORDER BY id DESC LIMIT $1";
constexpr const char* SELECT_GAME = "SELECT " ROW_COLUMNS " FROM submissions WHERE game = $2 LIMIT $1";
#undef ROW_COLUMNS
constexpr const char* SELECT_SHOWN_REPLAY =
    "SELECT replay FROM submissions WHERE id = $1 AND NOT hidden AND replay IS NOT NULL";
constexpr const char* SELECT_REPLAYS =
    "SELECT id, score, hidden, replay, mode FROM submissions WHERE replay IS NOT NULL ORDER BY id";
constexpr const char* SELECT_HIDDEN = "SELECT hidden FROM submissions WHERE id = $1 FOR UPDATE";
constexpr const char* UPDATE_HIDDEN = "UPDATE submissions SET hidden = $2 WHERE id = $1";
constexpr const char* INSERT_MODERATION = "INSERT INTO moderation (submission_id, hidden, reason) VALUES ($1, $2, $3)";
// The connect_timeout service URIs carry (postgres_uri.cpp).
constexpr std::chrono::seconds CONNECT_LIMIT{2};

// A statement stuck behind a lock gives its worker back before the service's own limit cuts
// the connection.
constexpr const char* STATEMENT_TIMEOUT = "SET statement_timeout = 2000";

// Class 08 is a connection failure, 57 an operator's intervention (a server shutting down), 53
// a lack of resources (a full disk, no connection slot left), 25006 a server that takes no
// writes (a standby, default_transaction_read_only); for all, the database may be back later.
bool is_unavailable(const pqxx::sql_error& e) {
    const std::string state = e.sqlstate();
    return state.rfind("08", 0) == 0 || state.rfind("57", 0) == 0 || state.rfind("53", 0) == 0 || state == "25006";
}

// A batch goes in as one statement: one round trip and one announcement, whatever its size (a
// row for each submitting worker at most, far below PostgreSQL's 65535 parameters).
std::string insert_rows_sql(std::size_t rows) {
    std::string sql = INSERT_ROWS;
    for (std::size_t row = 0; row < rows; ++row) {
        sql += row ? ", (" : "(";
        for (std::size_t column = 0; column < INSERT_COLUMNS; ++column) {
            sql += (column ? ", $" : "$") + std::to_string(row * INSERT_COLUMNS + column + 1);
        }
        sql += ")";
    }
    return sql + INSERT_ROWS_END;
}

// The name of the statement that inserts `rows` rows, prepared on `connection` the first time.
std::string insert_statement(pqxx::connection& connection, std::size_t rows) {
    std::string name = "insert_" + std::to_string(rows);
    connection.prepare(name, insert_rows_sql(rows));
    return name;
}

// Empty text goes in as NULL: rows without a game never take each other's place.
std::vector<std::optional<std::string>> insert_values(const std::vector<GroupCommit::Row>& batch) {
    const auto text_or_null = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    };
    std::vector<std::optional<std::string>> values;
    values.reserve(batch.size() * INSERT_COLUMNS);
    for (const NewRow* row : batch) {
        values.emplace_back(row->player);
        values.emplace_back(std::to_string(row->score));
        values.emplace_back(row->verified ? "true" : "false");
        values.push_back(text_or_null(row->level));
        values.push_back(row->ticks ? std::optional<std::string>(std::to_string(*row->ticks)) : std::nullopt);
        values.push_back(text_or_null(row->game));
        values.push_back(text_or_null(row->replay));
        values.push_back(text_or_null(row->replay_hash));
        values.push_back(text_or_null(row->client));
        values.emplace_back(row->mode);
    }
    return values;
}

StoredRow stored_row(const pqxx::row& row) {
    StoredRow stored;
    stored.id = row[0].as<std::int64_t>();
    stored.player = row[1].as<std::string>();
    stored.score = row[2].as<std::int64_t>();
    stored.arrived_at = row[3].as<std::string>();
    stored.hidden = row[4].as<bool>();
    if (!row[5].is_null()) stored.ticks = row[5].as<std::int64_t>();
    stored.level = row[6].is_null() ? "" : row[6].as<std::string>();
    stored.verified = row[7].as<bool>();
    stored.game = row[8].is_null() ? "" : row[8].as<std::string>();
    stored.client = row[9].is_null() ? "" : row[9].as<std::string>();
    stored.replay_hash = row[10].is_null() ? "" : row[10].as<std::string>();
    stored.mode = row[11].as<std::string>();
    return stored;
}

}  // namespace

PostgresScoreStore::PostgresScoreStore(const std::string& uri, std::size_t readers)
    : uri_(with_service_defaults(uri)),
      redacted_uri_(redact_uri(uri)),
      listener_(uri_, redacted_uri_),
      max_readers_(std::max<std::size_t>(readers, 1)) {
    try {
        writer_ = connect(deadline_from_now());
    } catch (const StoreUnavailable& e) {
        log_line(std::string("nomnik-scores: ") + e.what() + "; trying again on the next request");
    }
}

PostgresScoreStore::~PostgresScoreStore() = default;

PostgresScoreStore::Connection PostgresScoreStore::connect(Clock::time_point deadline) {
    // The attempt cannot be cut short: it starts only with its whole time-out still to go.
    if (Clock::now() + CONNECT_LIMIT > deadline) throw StoreUnavailable("no time left to connect to " + redacted_uri_);
    try {
        // The attempt itself gives up after the URI's connect_timeout.
        auto connection = std::make_unique<pqxx::connection>(uri_);
        const CallDeadlines::Watch watch(deadlines_, connection->sock(), deadline);
        pqxx::nontransaction(*connection).exec(STATEMENT_TIMEOUT);
        const std::lock_guard lock(schema_mutex_);
        if (!schema_ready_) {
            pqxx::work setup(*connection);
            setup.exec("SELECT pg_advisory_xact_lock(" + std::to_string(SCHEMA_LOCK) + ")");
            setup.exec(CREATE_TABLE);
            setup.exec(ADD_HIDDEN);
            setup.exec(ADD_VERIFIED);
            setup.exec(ADD_LATER_COLUMNS);
            setup.exec_params(SET_OLD_LEVELS, shipped_level_id());
            setup.exec(CREATE_RANK_INDEX);
            setup.exec(CREATE_VERIFIED_RANK_INDEX);
            setup.exec(DROP_LEVEL_BOARD_INDEX);
            setup.exec(CREATE_BOARD_INDEX);
            setup.exec(CREATE_GAME_INDEX);
            setup.exec(CREATE_MODERATION);
            setup.exec(CREATE_SECRET);
            setup.exec_params(INSERT_SECRET, random_secret_hex());
            setup.exec(CREATE_NOTIFY_FUNCTION);
            setup.exec(CREATE_NOTIFY_TRIGGER);
            setup.exec(CREATE_HEARTBEAT);
            setup.commit();
            schema_ready_ = true;
        }
        connection->prepare("best", SELECT_BEST);
        connection->prepare("verified_best", SELECT_VERIFIED_BEST);
        connection->prepare("ranked", SELECT_RANKED);
        connection->prepare("verified_ranked", SELECT_VERIFIED_RANKED);
        connection->prepare("newest", SELECT_NEWEST);
        connection->prepare("board", SELECT_BOARD);
        connection->prepare("verified_board", SELECT_VERIFIED_BOARD);
        connection->prepare("game", SELECT_GAME);
        connection->prepare("beat", BEAT);
        return connection;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable("cannot connect to " + redacted_uri_ + ": " + e.what());
    } catch (const pqxx::sql_error& e) {
        if (is_unavailable(e)) throw StoreUnavailable("cannot connect to " + redacted_uri_ + ": " + e.what());
        throw std::runtime_error("cannot set up " + redacted_uri_ + ": " + e.what());
    }
}

// One waiter at a time on the one connection; another waits its turn (until `latest` at most).
bool PostgresScoreStore::await_outside_change(std::chrono::steady_clock::time_point latest) {
    const std::lock_guard lock(listener_mutex_);
    return listener_.wait(latest);
}

void PostgresScoreStore::add(const std::string& player, std::int64_t score, bool verified) {
    NewRow row;
    row.player = player;
    row.score = score;
    row.verified = verified;
    row.level = shipped_level_id();
    add(row);
}

Added PostgresScoreStore::add(const NewRow& row) {
    const Added added = group_commit_.add(row, deadline_from_now());
    if (added == Added::stored) run_commit_hooks({ScoreRow{row.player, row.score}, row.verified, row.level, row.mode});
    return added;
}

std::vector<Added> PostgresScoreStore::write(const std::vector<GroupCommit::Row>& batch) {
    const auto deadline = deadlines_.capped(group_commit_.batch_deadline());
    for (bool retried = false;; retried = true) {
        const bool fresh = !writer_ || !writer_->is_open();
        if (fresh) writer_ = connect(deadline);
        bool committing = false;
        try {
            const CallDeadlines::Watch watch(deadlines_, writer_->sock(), deadline);
            pqxx::work transaction(*writer_);
            const pqxx::result inserted = transaction.exec_prepared(
                insert_statement(*writer_, batch.size()), pqxx::prepare::make_dynamic_params(insert_values(batch)));
            committing = true;
            transaction.commit();
            return outcomes(batch, inserted);
        } catch (const pqxx::in_doubt_error& e) {
            // The connection went during COMMIT: the rows may or may not be in. Not acknowledged.
            writer_.reset();
            throw StoreUnavailable(std::string("commit outcome unknown: ") + e.what());
        } catch (const pqxx::sql_error& e) {
            if (!is_unavailable(e) && writer_->is_open()) throw std::runtime_error(e.what());
            writer_.reset();
            // A connection kept idle may have been closed by a database restart; the batch never
            // got in, so it goes once more on a new connection.
            if (fresh || committing || retried || Clock::now() >= deadline) {
                throw StoreUnavailable(std::string("lost the database: ") + e.what());
            }
        } catch (const pqxx::broken_connection& e) {
            writer_.reset();
            if (fresh || committing || retried || Clock::now() >= deadline) {
                throw StoreUnavailable(std::string("lost the database: ") + e.what());
            }
        }
    }
}

// Which rows of the batch went in: every row without a game, and the first row of each game
// that came back from the insert.
std::vector<Added> PostgresScoreStore::outcomes(const std::vector<GroupCommit::Row>& batch, const pqxx::result& inserted) {
    std::set<std::string> games;
    for (const auto& row : inserted) {
        if (!row[0].is_null()) games.insert(row[0].as<std::string>());
    }
    std::vector<Added> added;
    for (const NewRow* row : batch) {
        added.push_back(row->game.empty() || games.erase(row->game) == 1 ? Added::stored : Added::game_taken);
    }
    return added;
}

template <class Use>
auto PostgresScoreStore::with_reader(Use use) {
    // A connection kept idle may have been closed by a database restart: a read goes once more
    // on a new connection before the database counts as unavailable.
    const auto deadline = deadline_from_now();
    try {
        return read_once(use, true, deadline);
    } catch (const StoreUnavailable&) {
        return read_once(use, false, deadline);
    }
}

template <class Use>
auto PostgresScoreStore::read_once(Use use, bool reuse, Clock::time_point deadline) {
    Connection connection;
    {
        std::unique_lock lock(readers_mutex_);
        if (!reader_returned_.wait_until(lock, deadline, [this] { return !idle_readers_.empty() || readers_out_ < max_readers_; })) {
            throw StoreUnavailable("no database connection came free in time");
        }
        if (!idle_readers_.empty()) {
            connection = std::move(idle_readers_.back());
            idle_readers_.pop_back();
        }
        ++readers_out_;
    }
    bool reusable = false;
    // Gives the connection back (when it still works) whatever happens below.
    struct Return {
        PostgresScoreStore& store;
        Connection& connection;
        bool& reusable;
        ~Return() {
            {
                const std::lock_guard lock(store.readers_mutex_);
                --store.readers_out_;
                if (reusable) store.idle_readers_.push_back(std::move(connection));
            }
            store.reader_returned_.notify_one();
        }
    } give_back{*this, connection, reusable};
    if (!reuse) connection.reset();
    if (!connection) connection = connect(deadline);
    try {
        const CallDeadlines::Watch watch(deadlines_, connection->sock(), deadline);
        pqxx::nontransaction transaction(*connection);
        auto result = use(transaction);
        reusable = true;
        return result;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable(std::string("lost the database: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        reusable = connection->is_open() && !is_unavailable(e);
        if (!reusable) throw StoreUnavailable(std::string("lost the database: ") + e.what());
        throw std::runtime_error(e.what());
    }
}

std::vector<ScoreRow> PostgresScoreStore::best(std::size_t limit, bool verified_only) {
    return with_reader([limit, verified_only](pqxx::nontransaction& transaction) {
        const pqxx::result result =
            transaction.exec_prepared(verified_only ? "verified_best" : "best", static_cast<long long>(limit));
        std::vector<ScoreRow> rows;
        rows.reserve(result.size());
        for (const auto& row : result) rows.push_back({row[0].as<std::string>(), row[1].as<std::int64_t>()});
        return rows;
    });
}

std::vector<StoredRow> PostgresScoreStore::stored_rows(const char* statement, std::size_t limit, const std::string* key,
                                                       const std::string* second_key) {
    return with_reader([statement, limit, key, second_key](pqxx::nontransaction& transaction) {
        const pqxx::result result =
            second_key != nullptr ? transaction.exec_prepared(statement, static_cast<long long>(limit), *key, *second_key)
            : key != nullptr      ? transaction.exec_prepared(statement, static_cast<long long>(limit), *key)
                                  : transaction.exec_prepared(statement, static_cast<long long>(limit));
        std::vector<StoredRow> rows;
        rows.reserve(result.size());
        for (const auto& row : result) rows.push_back(stored_row(row));
        return rows;
    });
}

std::vector<StoredRow> PostgresScoreStore::board(const std::string& level, const std::string& mode, std::size_t limit,
                                                 bool verified_only) {
    return stored_rows(verified_only ? "verified_board" : "board", limit, &level, &mode);
}

std::optional<StoredRow> PostgresScoreStore::game_row(const std::string& game) {
    auto rows = stored_rows("game", 1, &game);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<std::string> PostgresScoreStore::shown_replay(std::int64_t id) {
    return with_reader([id](pqxx::nontransaction& transaction) -> std::optional<std::string> {
        const pqxx::result result = transaction.exec_params(SELECT_SHOWN_REPLAY, id);
        if (result.empty()) return std::nullopt;
        return result[0][0].as<std::string>();
    });
}

std::vector<KeptReplay> PostgresScoreStore::kept_replays() {
    return with_reader([](pqxx::nontransaction& transaction) {
        std::vector<KeptReplay> replays;
        for (const auto& row : transaction.exec(SELECT_REPLAYS)) {
            replays.push_back({row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<bool>(),
                               row[3].as<std::string>(), row[4].as<std::string>()});
        }
        return replays;
    });
}

std::string PostgresScoreStore::game_secret() {
    {
        const std::lock_guard lock(secret_mutex_);
        if (!secret_.empty()) return secret_;
    }
    const std::string secret = with_reader([](pqxx::nontransaction& transaction) {
        const pqxx::result result = transaction.exec(SELECT_SECRET);
        if (result.empty()) throw std::runtime_error("the database keeps no secret");
        return secret_from_hex(result[0][0].as<std::string>());
    });
    const std::lock_guard lock(secret_mutex_);
    secret_ = secret;
    return secret_;
}

std::vector<StoredRow> PostgresScoreStore::ranked(std::size_t limit) { return stored_rows("ranked", limit); }

std::vector<StoredRow> PostgresScoreStore::verified_ranked(std::size_t limit) {
    return stored_rows("verified_ranked", limit);
}

std::vector<StoredRow> PostgresScoreStore::newest(std::size_t limit) { return stored_rows("newest", limit); }

// Rare and run by hand: a connection of its own, in one transaction with the row locked.
Moderation PostgresScoreStore::set_hidden(std::int64_t id, bool hidden, const std::string& reason) {
    const Connection connection = connect(deadline_from_now());
    try {
        pqxx::work transaction(*connection);
        const pqxx::result current = transaction.exec_params(SELECT_HIDDEN, id);
        if (current.empty()) return Moderation::no_such_row;
        if (current[0][0].as<bool>() == hidden) return Moderation::already_so;
        transaction.exec_params(UPDATE_HIDDEN, id, hidden);
        transaction.exec_params(INSERT_MODERATION, id, hidden, reason);
        transaction.commit();
        run_commit_hooks();
        return Moderation::changed;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable(std::string("lost the database: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        if (is_unavailable(e)) throw StoreUnavailable(std::string("lost the database: ") + e.what());
        throw std::runtime_error(e.what());
    }
}

void PostgresScoreStore::check() {
    with_reader([](pqxx::nontransaction& transaction) { return transaction.exec("SELECT 1").size(); });
}

// On a reader: a write refused (read-only, in recovery) is as unavailable as a lost connection.
void PostgresScoreStore::probe_write() {
    try {
        with_reader([](pqxx::nontransaction& transaction) { return transaction.exec_prepared("beat").affected_rows(); });
    } catch (const StoreUnavailable&) {
        throw;
    } catch (const std::exception& e) {
        throw StoreUnavailable(std::string("the database refuses writes: ") + e.what());
    }
}
