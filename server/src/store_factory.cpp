/*
 * Chooses the store by the form of `db`; `connections` matters only for PostgreSQL, as SQLite gets
 * just the path.
 */
#include "store_factory.h"

#include "postgres_score_store.h"
#include "postgres_uri.h"
#include "sqlite_score_store.h"

std::unique_ptr<ScoreStore> open_store(const std::string& db, std::size_t connections) {
    if (is_postgres_uri(db)) return std::make_unique<PostgresScoreStore>(db, connections);
    return std::make_unique<SqliteScoreStore>(db);
}
