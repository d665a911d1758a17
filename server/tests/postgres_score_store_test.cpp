// What only the PostgreSQL store does: survive its database going away, keep passwords out of
// what it says.
#include <gtest/gtest.h>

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
