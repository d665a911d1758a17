// What only the PostgreSQL store does: survive its database going away, keep passwords out of
// what it says.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <pqxx/pqxx>

#include "postgres_score_store.h"
#include "postgres_server.h"

namespace {

// Restarts the shared server when a test leaves it stopped.
class RunningAgain {
public:
    ~RunningAgain() {
        if (stopped_) shared_postgres().start();
    }
    void stop() {
        shared_postgres().stop();
        stopped_ = true;
    }
    void start() {
        shared_postgres().start();
        stopped_ = false;
    }

private:
    bool stopped_ = false;
};

}  // namespace

TEST(PostgresScoreStore, DatabaseGoneIsUnavailableAndComesBackByItself) {
    const std::string db = shared_postgres().fresh_database();
    PostgresScoreStore store(db, 2);
    store.add("Ann", 70);
    ASSERT_EQ(store.best(10).size(), 1u);

    RunningAgain server;
    server.stop();
    EXPECT_THROW(store.add("Bob", 80), StoreUnavailable);
    EXPECT_THROW(store.best(10), StoreUnavailable);
    EXPECT_THROW(store.check(), StoreUnavailable);
    // A store made while the database is down starts anyway and waits for it.
    PostgresScoreStore started_while_down(db, 2);
    EXPECT_THROW(started_while_down.check(), StoreUnavailable);

    server.start();
    EXPECT_NO_THROW(store.check());
    store.add("Cid", 90);
    started_while_down.add("Dan", 60);
    // Bob's submission failed and was never acknowledged; it must not be there either.
    const std::vector<ScoreRow> expected{{"Cid", 90}, {"Ann", 70}, {"Dan", 60}};
    EXPECT_EQ(store.best(10), expected);
}

TEST(PostgresScoreStore, SchemaIsMadeOnANewDatabaseWithTheRankIndexAndArrivalTimes) {
    const std::string db = shared_postgres().fresh_database();
    PostgresScoreStore(db, 1).add("Ann", 70);
    pqxx::connection connection(db);
    pqxx::nontransaction query(connection);
    EXPECT_EQ(query.exec("SELECT count(*) FROM submissions WHERE arrived_at IS NOT NULL")[0][0].as<int>(), 1);
    const auto index = query.exec("SELECT indexdef FROM pg_indexes WHERE indexname = 'submissions_by_rank'");
    ASSERT_EQ(index.size(), 1u);
    EXPECT_NE(index[0][0].as<std::string>().find("(score DESC, id)"), std::string::npos) << index[0][0].c_str();
}

TEST(PostgresScoreStore, ErrorsNeverShowThePassword) {
    // Nothing listens there: the store cannot connect and says so.
    for (const std::string uri : {"postgresql://nomnik:s3cret-pw@127.0.0.1:1/scores",
                                  "postgresql://nomnik@127.0.0.1:1/scores?password=s3cret-pw"}) {
        PostgresScoreStore store(uri, 1);
        try {
            store.add("Ann", 70);
            ADD_FAILURE() << "stored without a database";
        } catch (const StoreUnavailable& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cret-pw"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("***"), std::string::npos) << e.what();
        }
    }
}

// Whatever changes the submissions on the same database (another instance's submission, a
// moderation command, a host's own SQL) is announced to a store waiting for it; a cut
// notification connection counts as a change that may have been missed.
TEST(PostgresScoreStore, HearsOfChangesMadeElsewhere) {
    using Clock = std::chrono::steady_clock;
    const std::string db = shared_postgres().fresh_database();
    PostgresScoreStore waiting(db, 1);
    PostgresScoreStore elsewhere(db, 1);
    elsewhere.add("Ann", 70);
    pqxx::connection admin(db);
    // Until nothing more is heard: the (re)connection and changes already announced. Two quiet
    // waits in a row, since on a loaded machine a first one may be a connection that did not
    // finish in time and is made again by the next.
    const auto settle = [&waiting] {
        for (int quiet = 0; quiet < 2;) {
            quiet = waiting.await_outside_change(Clock::now() + std::chrono::milliseconds(300)) ? 0 : quiet + 1;
        }
    };
    settle();
    EXPECT_FALSE(waiting.await_outside_change(Clock::now() + std::chrono::milliseconds(100)));

    const std::vector<std::pair<std::string, std::function<void()>>> changes{
        {"submission", [&] { elsewhere.add("Bob", 80); }},
        {"hide", [&] { elsewhere.set_hidden(1, true, "checked"); }},
        {"unhide", [&] { elsewhere.set_hidden(1, false, "checked again"); }},
        {"own SQL", [&] { pqxx::nontransaction(admin).exec("UPDATE submissions SET score = 71 WHERE id = 1"); }},
        {"cut connection",
         [&] {
             pqxx::nontransaction(admin).exec(
                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                 "WHERE application_name = 'nomnik-scores notifications' AND datname = current_database()");
         }},
    };
    for (const auto& [label, change] : changes) {
        change();
        EXPECT_TRUE(waiting.await_outside_change(Clock::now() + std::chrono::seconds(2))) << label;
        settle();
    }
    EXPECT_EQ(waiting.best(10), (std::vector<ScoreRow>{{"Bob", 80}, {"Ann", 71}}));
}
