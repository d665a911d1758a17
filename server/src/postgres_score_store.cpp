#include "postgres_score_store.h"

#include <iostream>
#include <pqxx/pqxx>

#include "postgres_uri.h"

namespace {

// Any fixed number: instances take this advisory lock while they create the schema.
constexpr long long SCHEMA_LOCK = 0x6e6f6d6e696bLL;

// The id gives the arrival order for ties; ids are never reused.
constexpr const char* CREATE_TABLE = R"(
    CREATE TABLE IF NOT EXISTS submissions (
        id         BIGSERIAL   PRIMARY KEY,
        player     TEXT        NOT NULL,
        score      BIGINT      NOT NULL,
        verified   BOOLEAN     NOT NULL DEFAULT FALSE,
        arrived_at TIMESTAMPTZ NOT NULL DEFAULT now()
    ))";
constexpr const char* CREATE_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS submissions_by_rank ON submissions (score DESC, id)";
// Tables made before replays were verified get the column, their rows unverified.
constexpr const char* ADD_VERIFIED =
    "ALTER TABLE submissions ADD COLUMN IF NOT EXISTS verified BOOLEAN NOT NULL DEFAULT FALSE";
constexpr const char* CREATE_VERIFIED_RANK_INDEX =
    "CREATE INDEX IF NOT EXISTS verified_by_rank ON submissions (score DESC, id) WHERE verified";
constexpr const char* INSERT = "INSERT INTO submissions (player, score, verified) VALUES ($1, $2, $3)";
constexpr const char* SELECT_BEST = "SELECT player, score FROM submissions ORDER BY score DESC, id ASC LIMIT $1";
constexpr const char* SELECT_VERIFIED_BEST =
    "SELECT player, score FROM submissions WHERE verified ORDER BY score DESC, id ASC LIMIT $1";
// A statement stuck behind a lock or a stalled disk gives its worker back.
constexpr const char* STATEMENT_TIMEOUT = "SET statement_timeout = 10000";

// Class 08 is a connection failure, 57 an operator's intervention (a server shutting down);
// for both, the database may be back later.
bool is_unavailable(const pqxx::sql_error& e) {
    const std::string state = e.sqlstate();
    return state.rfind("08", 0) == 0 || state.rfind("57", 0) == 0;
}

}  // namespace

PostgresScoreStore::PostgresScoreStore(const std::string& uri, std::size_t readers)
    : uri_(with_service_defaults(uri)), redacted_uri_(redact_uri(uri)), max_readers_(std::max<std::size_t>(readers, 1)) {
    try {
        writer_ = connect();
    } catch (const StoreUnavailable& e) {
        std::cerr << "nomnik-scores: " << e.what() << "; trying again on the next request\n";
    }
}

PostgresScoreStore::~PostgresScoreStore() = default;

PostgresScoreStore::Connection PostgresScoreStore::connect() {
    try {
        auto connection = std::make_unique<pqxx::connection>(uri_);
        pqxx::nontransaction(*connection).exec(STATEMENT_TIMEOUT);
        const std::lock_guard lock(schema_mutex_);
        if (!schema_ready_) {
            pqxx::work setup(*connection);
            setup.exec("SELECT pg_advisory_xact_lock(" + std::to_string(SCHEMA_LOCK) + ")");
            setup.exec(CREATE_TABLE);
            setup.exec(CREATE_RANK_INDEX);
            setup.exec(ADD_VERIFIED);
            setup.exec(CREATE_VERIFIED_RANK_INDEX);
            setup.commit();
            schema_ready_ = true;
        }
        connection->prepare("insert", INSERT);
        connection->prepare("best", SELECT_BEST);
        connection->prepare("verified_best", SELECT_VERIFIED_BEST);
        return connection;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable("cannot connect to " + redacted_uri_ + ": " + e.what());
    } catch (const pqxx::sql_error& e) {
        if (is_unavailable(e)) throw StoreUnavailable("cannot connect to " + redacted_uri_ + ": " + e.what());
        throw std::runtime_error("cannot set up " + redacted_uri_ + ": " + e.what());
    }
}

void PostgresScoreStore::add(const std::string& player, std::int64_t score, bool verified) {
    group_commit_.add(player, score, verified);
}

void PostgresScoreStore::write(const std::vector<GroupCommit::Row>& batch) {
    for (bool retried = false;; retried = true) {
        const bool fresh = !writer_ || !writer_->is_open();
        if (fresh) writer_ = connect();
        bool committing = false;
        try {
            pqxx::work transaction(*writer_);
            for (const GroupCommit::Row& row : batch) transaction.exec_prepared("insert", *row.player, row.score, row.verified);
            committing = true;
            transaction.commit();
            return;
        } catch (const pqxx::in_doubt_error& e) {
            // The connection went during COMMIT: the rows may or may not be in. Not acknowledged.
            writer_.reset();
            throw StoreUnavailable(std::string("commit outcome unknown: ") + e.what());
        } catch (const pqxx::sql_error& e) {
            if (!is_unavailable(e) && writer_->is_open()) throw std::runtime_error(e.what());
            writer_.reset();
            // A connection kept idle may have been closed by a database restart; the batch never
            // got in, so it goes once more on a new connection.
            if (fresh || committing || retried) throw StoreUnavailable(std::string("lost the database: ") + e.what());
        } catch (const pqxx::broken_connection& e) {
            writer_.reset();
            if (fresh || committing || retried) throw StoreUnavailable(std::string("lost the database: ") + e.what());
        }
    }
}

template <class Use>
auto PostgresScoreStore::with_reader(Use use) {
    // A connection kept idle may have been closed by a database restart: a read goes once more
    // on a new connection before the database counts as unavailable.
    try {
        return read_once(use, true);
    } catch (const StoreUnavailable&) {
        return read_once(use, false);
    }
}

template <class Use>
auto PostgresScoreStore::read_once(Use use, bool reuse) {
    Connection connection;
    {
        std::unique_lock lock(readers_mutex_);
        reader_returned_.wait(lock, [this] { return !idle_readers_.empty() || readers_out_ < max_readers_; });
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
    if (!connection) connection = connect();
    try {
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

void PostgresScoreStore::check() {
    with_reader([](pqxx::nontransaction& transaction) { return transaction.exec("SELECT 1").size(); });
}
