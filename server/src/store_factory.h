#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "score_store.h"

// The store `db` names: a PostgreSQL connection URI, or else a SQLite file path.
// `connections` bounds the connections a database server sees from this process.
std::unique_ptr<ScoreStore> open_store(const std::string& db, std::size_t connections);
