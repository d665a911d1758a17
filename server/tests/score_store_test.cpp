// Every store behind ScoreStore must behave alike: one suite, run on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <thread>

#include <pqxx/pqxx>
#include <sqlite3.h>

#include <atomic>

#include "postgres_server.h"
#include "replay_judge.h"
#include "score_store.h"
#include "store_factory.h"
#include "temp_dir.h"

namespace {

// One database kind to run the whole suite on; the values are listed at the end of the file.
struct StoreBackend {
    std::string name;
    // A `--db` value naming a new, empty store.
    std::function<std::string(const TempDir&)> fresh_db;
};

// Ends each test's name with the backend, as in BestStopsAtTheLimit/SQLite. GoogleTest allows only
// letters, digits and underscores in such a suffix.
std::string backend_name(const testing::TestParamInfo<StoreBackend>& info) { return info.param.name; }
// GoogleTest finds this overload by argument type and prints the name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const StoreBackend& backend, std::ostream* out) { *out << backend.name; }

class ScoreStoreTest : public testing::TestWithParam<StoreBackend> {
protected:
    // Runs before each test, so every test starts on an empty database of its own.
    void SetUp() override { db_ = GetParam().fresh_db(dir_); }
    // Each call makes another instance on the same database. Tests use this to play a second
    // process or a restart.
    std::unique_ptr<ScoreStore> open() const { return open_store(db_, 4); }

    TempDir dir_;
    std::string db_;
};

}  // namespace

TEST_P(ScoreStoreTest, BestIsHighestFirstWithTiesInArrivalOrder) {
    const auto store = open();
    // The three scores of 50 arrive with other scores in between, so a correct order cannot come
    // from insertion order alone.
    for (const ScoreRow& row : std::vector<ScoreRow>{{"Bob", 50}, {"Ann", 70}, {"Eve", 50}, {"Kim", 20}, {"Zed", 50}}) {
        store->add(row.player, row.score);
    }
    const std::vector<ScoreRow> expected{{"Ann", 70}, {"Bob", 50}, {"Eve", 50}, {"Zed", 50}, {"Kim", 20}};
    EXPECT_EQ(store->best(10), expected);
}

TEST_P(ScoreStoreTest, BestStopsAtTheLimit) {
    const auto store = open();
    EXPECT_TRUE(store->best(10).empty());
    // Twelve rows with rising scores: the best ten are p12 down to p3, so p2 and p1 are cut off.
    for (int score = 1; score <= 12; ++score) store->add("p" + std::to_string(score), score);
    const auto best = store->best(10);
    ASSERT_EQ(best.size(), 10u);
    EXPECT_EQ(best.front(), (ScoreRow{"p12", 12}));
    EXPECT_EQ(best.back(), (ScoreRow{"p3", 3}));
    EXPECT_EQ(store->best(1), (std::vector<ScoreRow>{{"p12", 12}}));
}

TEST_P(ScoreStoreTest, KeepsNamesAndScoresExactly) {
    const auto store = open();
    // The rows are written in falling score order, from the largest 64-bit value to the smallest,
    // so the same vector serves as input and as expected answer. The names would break SQL built
    // by pasting text: a closing quote, a placeholder, a backslash.
    const std::vector<ScoreRow> rows{{"", std::numeric_limits<std::int64_t>::max()},
                                     {" Jo Do ", 5},
                                     {"Ёжик 🍒", 0},
                                     {"'); DROP TABLE submissions; --", -1},
                                     {"$1 \\ %s ?", -2},
                                     {"min", std::numeric_limits<std::int64_t>::min()}};
    for (const ScoreRow& row : rows) store->add(row.player, row.score);
    EXPECT_EQ(store->best(10), rows);
}

// A store may keep its last answer; a write through it or through another instance on the
// same database must still show up in the next read.
TEST_P(ScoreStoreTest, BestSeesEveryWriteAfterAnEarlierRead) {
    const auto store = open();
    store->add("Ann", 70);
    // This read gives the store an answer to keep, which the next write has to make stale.
    EXPECT_EQ(store->best(10), (std::vector<ScoreRow>{{"Ann", 70}}));
    store->add("Bob", 80);
    EXPECT_EQ(store->best(10), (std::vector<ScoreRow>{{"Bob", 80}, {"Ann", 70}}));
    // The write goes through a temporary instance that is gone by the end of the line, so `store`
    // can learn of it only from the database.
    open()->add("Cid", 90);
    EXPECT_EQ(store->best(10), (std::vector<ScoreRow>{{"Cid", 90}, {"Bob", 80}, {"Ann", 70}}));
    // A smaller limit after a larger one must give one row, not the three read just before.
    EXPECT_EQ(store->best(1), (std::vector<ScoreRow>{{"Cid", 90}}));
}

TEST_P(ScoreStoreTest, RowsSurviveReopening) {
    {
        // The block closes the first instance before the database is opened again.
        const auto store = open();
        store->add("Ann", 70);
        store->add("Bob", 70);
    }
    const auto reopened = open();
    // Cid ties with the rows from before the reopening and must come last, so arrival order has to
    // carry on across instances.
    reopened->add("Cid", 70);
    const std::vector<ScoreRow> expected{{"Ann", 70}, {"Bob", 70}, {"Cid", 70}};
    EXPECT_EQ(reopened->best(10), expected);
    EXPECT_NO_THROW(reopened->check());
}

// Many submitters at once share commits; every add() that returned is in the table, each row
// with its own name, score and verified flag, whatever batch it was committed in.
TEST_P(ScoreStoreTest, ConcurrentAddsAreAllStored) {
    constexpr int THREADS = 8;
    constexpr int PER_THREAD = 40;
    const auto store = open();
    // Names a batch must not mix up: quotes, a placeholder, a backslash, non-ASCII.
    const auto name_of = [](int t, int i) { return "t" + std::to_string(t) + (i % 2 ? " '$1' \\ Ё" : ""); };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&store, &name_of, t] {
            // No two rows share a score, since i stays below 1000: thread 3's row 5 has 3005. The
            // ranking is therefore fixed although the order of arrival is not. Names repeat within
            // a thread, so the score identifies the row.
            for (int i = 0; i < PER_THREAD; ++i) store->add(name_of(t, i), t * 1000 + i, i % 3 == 0);
        });
    }
    for (auto& thread : threads) thread.join();
    std::vector<ScoreRow> expected, expected_verified;
    // Builds the ranking from the top: 7039 down to 7000, then 6039 and so on to 0.
    for (int t = THREADS - 1; t >= 0; --t) {
        for (int i = PER_THREAD - 1; i >= 0; --i) {
            expected.push_back({name_of(t, i), t * 1000 + i});
            // i = 0, 3, ... 39 gives 14 verified rows per thread, 112 of the 320.
            if (i % 3 == 0) expected_verified.push_back(expected.back());
        }
    }
    EXPECT_EQ(store->best(1000), expected);
    // Passing true asks for verified rows only, so a flag that landed on the wrong row of a batch
    // shows up here.
    EXPECT_EQ(store->best(1000, true), expected_verified);
}

// Instances starting together on a new database each set it up; none may fail.
TEST_P(ScoreStoreTest, InstancesStartingTogetherShareOneTable) {
    constexpr int INSTANCES = 6;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int i = 0; i < INSTANCES; ++i) {
        // The store is opened inside the thread so that the setups really overlap.
        threads.emplace_back([this, i, &failures] {
            try {
                open()->add("i" + std::to_string(i), i);
            } catch (const std::exception& e) {
                // An exception leaving a thread function would end the whole test program, so it
                // is turned into a test failure here.
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    // A lower count would mean that an instance's row was lost or went into a different table.
    EXPECT_EQ(open()->best(100).size(), static_cast<std::size_t>(INSTANCES));
}

TEST_P(ScoreStoreTest, RankedAndNewestCarryIdsAndTimes) {
    const auto store = open();
    for (const ScoreRow& row : std::vector<ScoreRow>{{"Ann", 70}, {"Bob", 80}, {"Cid", 60}}) store->add(row.player, row.score);
    // newest() goes by arrival, not score: Cid, Bob, Ann.
    const auto newest = store->newest(10);
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(newest[0].player, "Cid");
    EXPECT_EQ(newest[2].player, "Ann");
    EXPECT_GT(newest[0].id, newest[1].id);
    EXPECT_GT(newest[1].id, newest[2].id);
    EXPECT_EQ(store->newest(1).size(), 1u);
    for (const StoredRow& row : newest) {
        // ISO 8601 in UTC, e.g. 2026-12-17T00:29:47.123Z
        EXPECT_EQ(row.arrived_at.size(), 24u) << row.arrived_at;
        EXPECT_EQ(row.arrived_at.back(), 'Z') << row.arrived_at;
        EXPECT_FALSE(row.hidden);
    }
    // By score the top two are Bob with 80 and Ann with 70, the second and third of the newest
    // list. Whole rows are compared, so both queries must fill every compared field alike.
    const auto ranked = store->ranked(2);
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0], newest[1]);
    EXPECT_EQ(ranked[1], newest[2]);
}

// A host takes rows out of the top ten and puts them back from another process; the instance
// serving (which may keep its last answer) must follow at once, and no row is ever lost.
TEST_P(ScoreStoreTest, HiddenRowsAreNeverServedAndComeBackWhenShown) {
    const auto serving = open();
    for (const ScoreRow& row : std::vector<ScoreRow>{{"Ann", 70}, {"Bob", 80}, {"Cid", 60}}) serving->add(row.player, row.score);
    std::map<std::string, std::int64_t> ids;
    for (const StoredRow& row : serving->newest(10)) ids[row.player] = row.id;
    // Reading before anything is hidden gives the serving instance an answer to keep, which the
    // first step must make stale.
    EXPECT_EQ(serving->best(10).size(), 3u);

    // One moderation call, the result it must return, and the players served after it in rank
    // order. The steps build on each other, so their order matters.
    struct Step {
        std::string player;  // empty: an id no row has
        bool hide;
        Moderation expected;
        std::vector<std::string> served;
    };
    // Bob's first hiding changes the row and the second finds it done already. Showing Ann, who
    // was never hidden, is also already_so, and an unknown id changes nothing either way. At the
    // end Bob is back on top and Cid is hidden.
    const std::vector<Step> steps{
        {"Bob", true, Moderation::changed, {"Ann", "Cid"}},
        {"Bob", true, Moderation::already_so, {"Ann", "Cid"}},
        {"Ann", false, Moderation::already_so, {"Ann", "Cid"}},
        {"", true, Moderation::no_such_row, {"Ann", "Cid"}},
        {"", false, Moderation::no_such_row, {"Ann", "Cid"}},
        {"Cid", true, Moderation::changed, {"Ann"}},
        {"Bob", false, Moderation::changed, {"Bob", "Ann"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE((step.hide ? "hide " : "unhide ") + (step.player.empty() ? "unknown" : step.player));
        // Cid was added last and has the highest id, so an id 1000 above it belongs to no row.
        const std::int64_t id = step.player.empty() ? ids["Cid"] + 1000 : ids[step.player];
        // The change is made through a new instance, as a host's separate tool would do it.
        EXPECT_EQ(open()->set_hidden(id, step.hide, "test"), step.expected);
        const auto other = open();
        // Both the long-running instance and one opened after the change must agree, in best() as
        // well as in ranked().
        for (ScoreStore* store : {serving.get(), other.get()}) {
            std::vector<std::string> best;
            for (const ScoreRow& row : store->best(10)) best.push_back(row.player);
            EXPECT_EQ(best, step.served);
            std::vector<std::string> ranked;
            for (const StoredRow& row : store->ranked(10)) ranked.push_back(row.player);
            EXPECT_EQ(ranked, step.served);
        }
    }
    // newest() includes hidden rows, which shows that hiding only marks a row. Cid, the latest, is
    // still hidden; Bob, next, was shown again.
    const auto kept = serving->newest(10);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].player, "Cid");
    EXPECT_TRUE(kept[0].hidden);
    EXPECT_FALSE(kept[1].hidden);
}

namespace {

// A verified row whose replay and hash are derived from the game, so a test can predict them: game
// "g4" has the replay "replay of g4".
NewRow game_row(std::string player, std::int64_t score, std::int64_t ticks, std::string game,
                std::string level = "00000000000000aa", std::string mode = "classic") {
    NewRow row;
    row.mode = std::move(mode);
    row.player = std::move(player);
    row.score = score;
    row.verified = true;
    row.level = std::move(level);
    row.ticks = ticks;
    row.game = std::move(game);
    // Uses row.game because the parameter `game` has been moved from.
    row.replay = "replay of " + row.game;
    row.replay_hash = "hash of " + row.game;
    row.client = "0123456789abcdef";
    return row;
}

std::vector<std::string> players(const std::vector<StoredRow>& rows) {
    std::vector<std::string> names;
    for (const StoredRow& row : rows) names.push_back(row.player);
    return names;
}

// SQL run on the store's database directly, as a host (or an earlier version) would.
void run_sql(const std::string& db, const std::string& sqlite_sql, const std::string& postgres_sql) {
    if (db.rfind("postgresql://", 0) == 0) {
        pqxx::connection connection(db);
        // A nontransaction needs no commit, so the changes stay when the temporary ends.
        pqxx::nontransaction(connection).exec(postgres_sql);
        return;
    }
    sqlite3* connection = nullptr;
    sqlite3_open(db.c_str(), &connection);
    char* error = nullptr;
    sqlite3_exec(connection, sqlite_sql.c_str(), nullptr, nullptr, &error);
    // SQLite leaves the message null on success; the text is streamed only when the check fails.
    ASSERT_EQ(error, nullptr) << error;
    sqlite3_close(connection);
}

}  // namespace

// Equal scores go to the shorter game, then to the earlier one; each (level, mode) is a board of its own.
TEST_P(ScoreStoreTest, BoardsRankByScoreThenShorterGameThenArrivalAndKeepToTheirLevelAndMode) {
    const auto store = open();
    // On the classic board of level aa, Best leads with 70. The three at 50 follow by ticks: Fast
    // and Late with 300, in order of arrival, then Slow with 900 although it was stored first. In
    // hunt, HuntShort passes HuntLong in the same way, 500 ticks against 900.
    for (const NewRow& row : {game_row("Slow", 50, 900, "g1"), game_row("Fast", 50, 300, "g2"),
                              game_row("Late", 50, 300, "g3"), game_row("Best", 70, 2000, "g4"),
                              game_row("Other", 90, 100, "g5", "00000000000000bb"),
                              game_row("HuntLong", 60, 900, "h1", "00000000000000aa", "hunt"),
                              game_row("HuntTop", 95, 4000, "h2", "00000000000000aa", "hunt"),
                              game_row("HuntShort", 60, 500, "h3", "00000000000000aa", "hunt")}) {
        EXPECT_EQ(store->add(row), Added::stored);
    }
    EXPECT_EQ(players(store->board("00000000000000aa", "hunt", 10, true)),
              (std::vector<std::string>{"HuntTop", "HuntShort", "HuntLong"}));
    // Leaving out the mode means the classic board.
    EXPECT_EQ(players(store->board("00000000000000aa", "classic", 10, true)), players(store->board("00000000000000aa", 10, true)));
    EXPECT_TRUE(store->board("00000000000000bb", "hunt", 10, true).empty());
    EXPECT_EQ(store->game_row("h2")->mode, "hunt");
    EXPECT_EQ(store->game_row("g5")->mode, "classic");
    // With 100 points this row would lead any board it appeared on, so its absence shows that
    // unverified rows are left out.
    store->add("Unchecked", 100, false);
    EXPECT_EQ(players(store->board("00000000000000aa", 10, true)),
              (std::vector<std::string>{"Best", "Fast", "Late", "Slow"}));
    EXPECT_EQ(players(store->board("00000000000000bb", 10, true)), std::vector<std::string>{"Other"});
    EXPECT_EQ(players(store->board("00000000000000aa", 2, true)), (std::vector<std::string>{"Best", "Fast"}));
    EXPECT_TRUE(store->board("00000000000000cc", 10, true).empty());
    const StoredRow best = store->board("00000000000000aa", 1, true).front();
    EXPECT_EQ(best.ticks, 2000);
    EXPECT_TRUE(best.verified);
    EXPECT_EQ(best.game, "g4");
    EXPECT_EQ(best.replay_hash, "hash of g4");
    EXPECT_EQ(store->shown_replay(best.id), "replay of g4");
    EXPECT_EQ(store->game_row("g4"), best);
    EXPECT_FALSE(store->game_row("g9"));
    // The eight games each have a replay; the unchecked score has none and is not counted. The
    // first kept replay is from a classic game and the last from hunt, as they were added.
    const auto kept = store->kept_replays();
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.front().mode, "classic");
    EXPECT_EQ(kept.back().mode, "hunt");
}

// The database decides: however many instances race to store one game, one row is kept.
TEST_P(ScoreStoreTest, AGameIsStoredOnceWhicheverInstanceWritesIt) {
    std::vector<std::unique_ptr<ScoreStore>> instances;
    for (int i = 0; i < 3; ++i) instances.push_back(open());
    std::atomic<int> stored = 0;
    std::vector<std::thread> writers;
    for (int i = 0; i < 6; ++i) {
        // `i` is captured by value because the loop changes it while the threads run. With six
        // writers on three instances, writers 0 and 3 share one, so the race happens within an
        // instance as well as between instances. The players differ, so only the game marks the
        // rows as the same.
        writers.emplace_back([&, i] {
            if (instances[i % 3]->add(game_row("P" + std::to_string(i), 10, 60, "same")) == Added::stored) ++stored;
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(open()->newest(10).size(), 1u);
    // Rows without a game never stand in each other's way.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(open()->add(game_row("N", 10, 60, "")), Added::stored);
}

TEST_P(ScoreStoreTest, TheGameSecretIsMadeOnceAndShared) {
    const std::string secret = open()->game_secret();
    EXPECT_EQ(secret.size(), 32u);
    // A new instance must read the stored secret; making its own would give a different value.
    EXPECT_EQ(open()->game_secret(), secret);
}

// A database of an earlier version keeps its rows: unverified, on the shipped level.
TEST_P(ScoreStoreTest, UpgradingKeepsTheRowsOfAnEarlierVersion) {
    // The old table is created before the first open(), so the store meets it as existing data and
    // has to add what is missing, such as level, ticks and game.
    run_sql(db_,
            "CREATE TABLE submissions (id INTEGER PRIMARY KEY, player TEXT NOT NULL, score INTEGER NOT NULL, "
            "arrived_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')), "
            "hidden INTEGER NOT NULL DEFAULT 0, verified INTEGER NOT NULL DEFAULT 0);"
            "INSERT INTO submissions (player, score) VALUES ('Ann', 70), ('Bob', 80);",
            "CREATE TABLE submissions (id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL, score BIGINT NOT NULL, "
            "arrived_at TIMESTAMPTZ NOT NULL DEFAULT now(), hidden BOOLEAN NOT NULL DEFAULT false, "
            "verified BOOLEAN NOT NULL DEFAULT false);"
            "INSERT INTO submissions (player, score) VALUES ('Ann', 70), ('Bob', 80);");
    const auto store = open();
    const auto kept = store->newest(10);
    ASSERT_EQ(players(kept), (std::vector<std::string>{"Bob", "Ann"}));
    for (const StoredRow& row : kept) {
        EXPECT_EQ(row.level, shipped_level_id());
        EXPECT_FALSE(row.verified);
        EXPECT_FALSE(row.ticks);
    }
    // Old rows count as unverified, so the verified board is empty and they appear only when
    // unverified rows are asked for.
    EXPECT_TRUE(store->board(shipped_level_id(), 10, true).empty());
    EXPECT_EQ(players(store->board(shipped_level_id(), 10, false)), (std::vector<std::string>{"Bob", "Ann"}));
    // Storing a full new row shows that the upgraded table also takes the newer columns.
    EXPECT_EQ(store->add(game_row("Cid", 5, 60, "g1", shipped_level_id())), Added::stored);
}

// A database of the version before modes keeps its boards: every row is a classic game's.
TEST_P(ScoreStoreTest, UpgradingKeepsTheRowsOfTheVersionBeforeModesAsClassic) {
    const std::string level = shipped_level_id();
    // {yes} and {no} stand for the verified flag, which is 1 or 0 in the SQLite table and true or
    // false in PostgreSQL. Cid has the top score but is unverified and has no game.
    const std::string rows = "INSERT INTO submissions (player, score, verified, level, ticks, game, replay, replay_hash) "
                             "VALUES ('Ann', 70, {yes}, '" + level + "', 600, 'g1', 'replay 1', 'h1'), "
                             "('Bob', 80, {yes}, '" + level + "', 900, 'g2', 'replay 2', 'h2'), "
                             "('Cid', 90, {no}, '" + level + "', NULL, NULL, NULL, NULL);";
    const auto spelled = [&rows](const char* yes, const char* no) {
        std::string sql = rows;
        for (const auto& [word, value] : {std::pair{"{yes}", yes}, std::pair{"{no}", no}}) {
            // Each search starts again from the beginning, which ends because the inserted value
            // never contains the marker. Here {yes} is replaced twice and {no} once.
            for (auto at = sql.find(word); at != std::string::npos; at = sql.find(word)) {
                sql.replace(at, std::string_view(word).size(), value);
            }
        }
        return sql;
    };
    // This table already has levels, games and replays with their indexes, but no mode column.
    run_sql(db_,
            "CREATE TABLE submissions (id INTEGER PRIMARY KEY, player TEXT NOT NULL, score INTEGER NOT NULL, "
            "arrived_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')), "
            "hidden INTEGER NOT NULL DEFAULT 0, verified INTEGER NOT NULL DEFAULT 0, level TEXT, ticks INTEGER, "
            "game TEXT, replay TEXT, replay_hash TEXT, client TEXT);"
            "CREATE INDEX board_by_rank ON submissions (level, score DESC, ticks, id) WHERE verified = 1;"
            "CREATE UNIQUE INDEX submissions_by_game ON submissions (game);" +
                spelled("1", "0"),
            "CREATE TABLE submissions (id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL, score BIGINT NOT NULL, "
            "arrived_at TIMESTAMPTZ NOT NULL DEFAULT now(), hidden BOOLEAN NOT NULL DEFAULT false, "
            "verified BOOLEAN NOT NULL DEFAULT false, level TEXT, ticks BIGINT, game TEXT, replay TEXT, "
            "replay_hash TEXT, client TEXT);"
            "CREATE INDEX board_by_rank ON submissions (level, score DESC, ticks, id) WHERE verified;"
            "CREATE UNIQUE INDEX submissions_by_game ON submissions (game);" +
                spelled("true", "false"));
    const auto store = open();
    for (const StoredRow& row : store->newest(10)) EXPECT_EQ(row.mode, "classic") << row.player;
    // Cid's 90 would lead the board but is unverified, so Bob and Ann are all that is left.
    EXPECT_EQ(players(store->board(level, "classic", 10, true)), (std::vector<std::string>{"Bob", "Ann"}));
    EXPECT_TRUE(store->board(level, "hunt", 10, true).empty());
    for (const KeptReplay& kept : store->kept_replays()) EXPECT_EQ(kept.mode, "classic");
    // A hunt row on the same level must open a board of its own and leave the classic one as it
    // was.
    EXPECT_EQ(store->add(game_row("Hal", 5, 60, "g3", level, "hunt")), Added::stored);
    EXPECT_EQ(players(store->board(level, "hunt", 10, true)), std::vector<std::string>{"Hal"});
    // A second start finds the schema upgraded already.
    EXPECT_EQ(players(open()->board(level, "classic", 10, true)), (std::vector<std::string>{"Bob", "Ann"}));
}

// Runs every test above once per backend. SQLite gets a file in the test's own directory, so it
// goes with the directory; PostgreSQL gets a new database on one server shared by the tests.
INSTANTIATE_TEST_SUITE_P(
    Backends, ScoreStoreTest,
    testing::Values(StoreBackend{"SQLite", [](const TempDir& dir) { return (dir / "scores.db").string(); }},
                    StoreBackend{"PostgreSQL", [](const TempDir&) { return shared_postgres().fresh_database(); }}),
    backend_name);
