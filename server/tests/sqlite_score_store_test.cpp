/*
 * Checks what is particular to the SQLite store: the file it creates, its journal mode, its time
 * format and its failure to open bad paths.
 */
#include "sqlite_score_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "temp_dir.h"

namespace {

class SqliteScoreStoreTest : public testing::Test {
protected:
    std::filesystem::path db_file() const { return dir_ / "scores.db"; }

    // Reads one value straight from the file, bypassing the store.
    std::string query_text(const char* sql) const {
        sqlite3* db = nullptr;
        // Read-only, so a query can't create a missing file or alter what it inspects.
        sqlite3_open_v2(db_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    TempDir dir_;
};

}  // namespace

// What every store does is in score_store_test.cpp; this is SQLite's own.
TEST_F(SqliteScoreStoreTest, FileIsCreatedInWalModeAndRecordsArrivalTimes) {
    EXPECT_FALSE(std::filesystem::exists(db_file()));
    { SqliteScoreStore(db_file()).add("Ann", 70); }
    // WAL mode is recorded in the database file, so a new connection sees it after the store has
    // closed.
    EXPECT_EQ(query_text("PRAGMA journal_mode"), "wal");
    // ISO 8601 in UTC, e.g. 2026-12-17T00:29:47.123Z
    EXPECT_EQ(query_text("SELECT arrived_at FROM submissions").size(), 24u);
}

TEST_F(SqliteScoreStoreTest, FileThatCannotBeOpenedThrows) {
    EXPECT_THROW(SqliteScoreStore(dir_ / "missing" / "scores.db"), std::runtime_error);
    // This file exists but has no SQLite header, unlike the path above, whose folder is absent.
    dir_.write("garbage.db", std::string(8192, 'x'));
    EXPECT_THROW(SqliteScoreStore(dir_ / "garbage.db"), std::runtime_error);
}
