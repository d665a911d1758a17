#include "sqlite_score_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

#include "temp_dir.h"

namespace {

class SqliteScoreStoreTest : public testing::Test {
protected:
    std::filesystem::path db_file() const { return dir_ / "scores.db"; }

    // Reads one value straight from the file, bypassing the store.
    std::string query_text(const char* sql) const {
        sqlite3* db = nullptr;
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

TEST_F(SqliteScoreStoreTest, BestIsHighestFirstWithTiesInArrivalOrder) {
    SqliteScoreStore store(db_file());
    store.add("Bob", 50);
    store.add("Ann", 70);
    store.add("Eve", 50);
    store.add("Kim", 20);
    store.add("Zed", 50);
    const std::vector<ScoreRow> expected{{"Ann", 70}, {"Bob", 50}, {"Eve", 50}, {"Zed", 50}, {"Kim", 20}};
    EXPECT_EQ(store.best(10), expected);
}

TEST_F(SqliteScoreStoreTest, BestStopsAtTheLimit) {
    SqliteScoreStore store(db_file());
    EXPECT_TRUE(store.best(10).empty());
    for (int score = 1; score <= 12; ++score) store.add("p" + std::to_string(score), score);
    const auto best = store.best(10);
    ASSERT_EQ(best.size(), 10u);
    EXPECT_EQ(best.front(), (ScoreRow{"p12", 12}));
    EXPECT_EQ(best.back(), (ScoreRow{"p3", 3}));
    EXPECT_EQ(store.best(1), (std::vector<ScoreRow>{{"p12", 12}}));
}

TEST_F(SqliteScoreStoreTest, KeepsNamesAndScoresExactly) {
    SqliteScoreStore store(db_file());
    const std::vector<ScoreRow> rows{{"", std::numeric_limits<std::int64_t>::max()},
                                     {" Jo Do ", 5},
                                     {"Ёжик 🍒", 0},
                                     {"'); DROP TABLE submissions; --", -1},
                                     {"min", std::numeric_limits<std::int64_t>::min()}};
    for (const ScoreRow& row : rows) store.add(row.player, row.score);
    EXPECT_EQ(store.best(10), rows);
}

// best() keeps its last answer; a write through this store or through another connection to
// the same file (a second instance) must still show up in the next read.
TEST_F(SqliteScoreStoreTest, BestSeesEveryWriteAfterAnEarlierRead) {
    SqliteScoreStore store(db_file());
    store.add("Ann", 70);
    EXPECT_EQ(store.best(10), (std::vector<ScoreRow>{{"Ann", 70}}));
    store.add("Bob", 80);
    EXPECT_EQ(store.best(10), (std::vector<ScoreRow>{{"Bob", 80}, {"Ann", 70}}));
    SqliteScoreStore(db_file()).add("Cid", 90);
    EXPECT_EQ(store.best(10), (std::vector<ScoreRow>{{"Cid", 90}, {"Bob", 80}, {"Ann", 70}}));
    EXPECT_EQ(store.best(1), (std::vector<ScoreRow>{{"Cid", 90}}));
}

TEST_F(SqliteScoreStoreTest, RowsSurviveReopeningTheFile) {
    EXPECT_FALSE(std::filesystem::exists(db_file()));
    {
        SqliteScoreStore store(db_file());
        store.add("Ann", 70);
        store.add("Bob", 70);
    }
    ASSERT_TRUE(std::filesystem::exists(db_file()));
    SqliteScoreStore reopened(db_file());
    reopened.add("Cid", 70);
    const std::vector<ScoreRow> expected{{"Ann", 70}, {"Bob", 70}, {"Cid", 70}};
    EXPECT_EQ(reopened.best(10), expected);
}

TEST_F(SqliteScoreStoreTest, FileIsInWalModeAndRecordsArrivalTimes) {
    { SqliteScoreStore(db_file()).add("Ann", 70); }
    EXPECT_EQ(query_text("PRAGMA journal_mode"), "wal");
    // ISO 8601 in UTC, e.g. 2026-12-17T00:29:47.123Z
    EXPECT_EQ(query_text("SELECT arrived_at FROM submissions").size(), 24u);
}

TEST_F(SqliteScoreStoreTest, FileThatCannotBeOpenedThrows) {
    EXPECT_THROW(SqliteScoreStore(dir_ / "missing" / "scores.db"), std::runtime_error);
    dir_.write("garbage.db", std::string(8192, 'x'));
    EXPECT_THROW(SqliteScoreStore(dir_ / "garbage.db"), std::runtime_error);
}
