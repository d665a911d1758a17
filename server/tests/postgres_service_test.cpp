// The real nomnik-scores processes on one PostgreSQL database: behind HAProxy with an instance
// killed mid-load, the balancer's submission limit and rows hidden from the command line, one
// instance serving another's submissions (notified, and with its notifications cut), the
// database stopped and started again under load, and one made by the shipped set-up script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <functional>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <thread>

#include "build_paths.h"
#include "quick_game.h"
#include "rules/level_id.h"
#include "haproxy_process.h"
#include "postgres_server.h"
#include "score_clients.h"
#include "score_http_server.h"
#include "scores_process.h"
#include "temp_dir.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// An instance on an ephemeral port, its GET listing up to 1000 rows (all a test submits). The
// balancer limits submissions here; every request comes to an instance from its one address.
// Unchecked: these tests are about sharing the database, and post scores without games.
ScoresProcess instance_on(const std::string& uri) {
    return ScoresProcess({"--host", "127.0.0.1", "--port", "0", "--db", uri, "--limit", "1000", "--post-rate", "0",
                          "--accept-unverified"});
}

int status_of(int port, const char* path) {
    auto client = client_for(port);
    client.set_read_timeout(5);
    const auto result = client.Get(path);
    return result ? result->status : 0;
}

// Waits (bounded) until GET `path` answers `status`.
bool becomes(int port, const char* path, int status, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (status_of(port, path) == status) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

void wait_for_acknowledged(Submitters& submitters, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (submitters.count() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
}

}  // namespace

// As shipped (every score checked), two instances on one database share the games' secret and
// the database decides that a game is listed once, whichever instance it is posted to.
TEST(ServiceOnPostgres, AGameIssuedByOneInstanceIsListedOnceThroughAnother) {
    const std::string uri = shared_postgres().fresh_database();
    TempDir dir;
    dir.write("quick.level", QUICK_LEVEL_TEXT);
    const std::vector<std::string> checked{"--host", "127.0.0.1", "--port", "0", "--db", uri, "--post-rate", "0",
                                           "--level", (dir / "quick.level").string(), "--quiet"};
    ScoresProcess first(checked);
    ScoresProcess second(checked);
    ASSERT_GT(first.port(), 0) << first.output();
    ASSERT_GT(second.port(), 0) << second.output();
    httplib::Client to_first("127.0.0.1", first.port());
    httplib::Client to_second("127.0.0.1", second.port());
    const std::string level = level_id(quick_level());
    const auto issued = to_first.Post(GAMES_PATH, json{{"level", level}}.dump(), "application/json");
    ASSERT_TRUE(issued);
    ASSERT_EQ(issued->status, 200) << issued->body;
    const json game = json::parse(issued->body);
    const Replay replay = quick_game(std::stoull(game.at("seed").get<std::string>(), nullptr, 16), game.at("game"));
    ASSERT_TRUE(replay.ticks < 60 * 60) << "the quick game did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(replay.ticks * 1000 / 60 + 50));

    const auto post = [&](httplib::Client& to, const std::string& name) {
        const auto result = to.Post(SCORES_PATH, json{{"name", name}, {"score", replay.score}, {"replay", replay_text(replay)}}.dump(),
                                    "application/json");
        return result ? result->status : 0;
    };
    EXPECT_EQ(post(to_second, "Ann"), 200);
    EXPECT_EQ(post(to_first, "Ann"), 200);  // a retry after a lost reply
    EXPECT_EQ(post(to_first, "Bob"), 409);
    EXPECT_EQ(post(to_second, "Bob"), 409);
    const std::string board = std::string(SCORES_PATH) + "?level=" + level;
    for (httplib::Client* client : {&to_first, &to_second}) {
        json rows;
        for (int tries = 0; tries < 40; ++tries) {
            rows = json::parse(client->Get(board)->body)["scores"];
            if (!rows.empty()) break;
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_EQ(rows.size(), 1u) << rows.dump();
        EXPECT_EQ(rows[0]["player"], "Ann");
        EXPECT_EQ(rows[0]["verified"], true);
    }
    pqxx::connection connection(uri);
    EXPECT_EQ(pqxx::nontransaction(connection).exec("SELECT count(*) FROM submissions")[0][0].as<int>(), 1);
}

TEST(ServiceOnPostgres, TwoInstancesBehindHaproxyLoseNoAcknowledgedSubmissionWhenOneIsKilled) {
    constexpr int CLIENTS = 4;
    constexpr int PER_CLIENT = 150;
    const std::string uri = shared_postgres().fresh_database();
    ScoresProcess first = instance_on(uri);
    ScoresProcess second = instance_on(uri);
    ASSERT_GT(first.port(), 0) << first.output();
    ASSERT_GT(second.port(), 0) << second.output();
    HaproxyProcess balancer({first.port(), second.port()}, HaproxyProcess::SubmissionLimit::lifted);
    ASSERT_TRUE(becomes(balancer.port(), HEALTH_PATH, 200));

    Submitters submitters(balancer.port(), CLIENTS, PER_CLIENT, Submitters::OnFailure::go_on);
    wait_for_acknowledged(submitters, 150);
    first.send_signal(SIGKILL);
    submitters.join();

    const std::set<std::string> acknowledged = submitters.acknowledged();
    EXPECT_GE(acknowledged.size(), 150u);
    const std::set<std::string> stored = listed_names(second.port());
    for (const std::string& name : acknowledged) EXPECT_TRUE(stored.count(name)) << name << " was lost";
    // The balancer keeps serving through the instance left.
    EXPECT_EQ(status_of(balancer.port(), SCORES_PATH), 200);
}

TEST(ServiceOnPostgres, DatabaseRestartUnderLoadGivesNoFalseSuccessAndHealsWithoutARestart) {
    constexpr int CLIENTS = 4;
    constexpr int AT_MOST = 100000;  // the clients go on until told to finish
    const std::string uri = shared_postgres().fresh_database();
    ScoresProcess service = instance_on(uri);
    ASSERT_GT(service.port(), 0) << service.output();
    ASSERT_EQ(status_of(service.port(), HEALTH_PATH), 200);

    std::size_t acknowledged_while_down = 0;
    {
        Submitters submitters(service.port(), CLIENTS, AT_MOST, Submitters::OnFailure::go_on);
        wait_for_acknowledged(submitters, 100);
        shared_postgres().stop();
        const std::size_t before = submitters.count();
        EXPECT_TRUE(becomes(service.port(), HEALTH_PATH, 503, 10s));
        // The last rows read serve on, marked stale with their age.
        {
            auto reader = client_for(service.port());
            const auto listed = reader.Get(SCORES_PATH);
            ASSERT_TRUE(listed);
            EXPECT_EQ(listed->status, 200);
            EXPECT_EQ(listed->get_header_value("Warning"), R"(110 - "Response is Stale")");
            EXPECT_FALSE(listed->get_header_value("Age").empty());
        }
        std::this_thread::sleep_for(500ms);
        // Nothing can be acknowledged without a database (one commit may have been under way).
        acknowledged_while_down = submitters.count() - before;
        EXPECT_LE(acknowledged_while_down, static_cast<std::size_t>(CLIENTS));
        shared_postgres().start();
        EXPECT_TRUE(becomes(service.port(), HEALTH_PATH, 200, 10s));
        // Submissions go on being acknowledged now the database is back.
        const std::size_t after = submitters.count();
        wait_for_acknowledged(submitters, after + 100);
        submitters.finish();
        submitters.join();
        EXPECT_GE(submitters.count(), after + 100);
        EXPECT_GT(submitters.failures(), 0u) << "the outage was never seen";
        const std::set<std::string> stored = stored_names(uri);
        for (const std::string& name : submitters.acknowledged()) EXPECT_TRUE(stored.count(name)) << name << " was lost";
    }
    service.send_signal(SIGTERM);
    EXPECT_EQ(service.wait_exit_code(), 0);
}

// Through the shipped balancer: one client's submissions are limited for all instances at once,
// and a row hidden from the command line leaves every instance's top ten within a second.
TEST(ServiceOnPostgres, BalancerLimitsSubmissionsAndHiddenRowsLeaveEveryInstance) {
    const std::string uri = shared_postgres().fresh_database();
    ScoresProcess first = instance_on(uri);
    ScoresProcess second = instance_on(uri);
    ASSERT_GT(first.port(), 0) << first.output();
    ASSERT_GT(second.port(), 0) << second.output();
    HaproxyProcess balancer({first.port(), second.port()});
    ASSERT_TRUE(becomes(balancer.port(), HEALTH_PATH, 200));

    auto client = client_for(balancer.port());
    std::vector<int> statuses;
    std::string retry_after;
    for (int i = 0; i < 35; ++i) {
        const auto result = client.Post(SCORES_PATH, nlohmann::json{{"name", "p" + std::to_string(i)}, {"score", i}}.dump(),
                                        "application/json");
        ASSERT_TRUE(result);
        statuses.push_back(result->status);
        if (result->status == 429) retry_after = result->get_header_value("Retry-After");
    }
    std::vector<int> expected(30, 200);
    expected.resize(35, 429);
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(retry_after, "60");
    EXPECT_EQ(status_of(balancer.port(), SCORES_PATH), 200) << "reading is never limited";

    pqxx::connection connection(uri);
    const std::string best_id =
        pqxx::nontransaction(connection).exec1("SELECT id FROM submissions WHERE player = 'p29'")[0].as<std::string>();
    const auto everywhere = [&](bool listed) {
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        for (;;) {
            const bool first_has = listed_names(first.port()).count("p29") == 1;
            const bool second_has = listed_names(second.port()).count("p29") == 1;
            if (first_has == listed && second_has == listed) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
    };
    ASSERT_TRUE(everywhere(true));
    for (const auto& [command, listed] : std::vector<std::pair<std::string, bool>>{{"hide", false}, {"unhide", true}}) {
        ScoresProcess moderation({command, "--db", uri, best_id, "--reason", "checked by hand"});
        EXPECT_EQ(moderation.wait_exit_code(), 0) << moderation.output();
        EXPECT_TRUE(everywhere(listed)) << command;
    }
}

// Each instance keeps the top ten in memory: a row submitted to one is in the other's GET
// within a second, whether that one hears of it (LISTEN) or has just lost the connection it
// listens on and reads the table again.
TEST(ServiceOnPostgres, EveryInstanceListsAnotherOnesSubmissionWithinASecond) {
    const std::string uri = shared_postgres().fresh_database();
    ScoresProcess first = instance_on(uri);
    ScoresProcess second = instance_on(uri);
    ASSERT_GT(first.port(), 0) << first.output();
    ASSERT_GT(second.port(), 0) << second.output();
    pqxx::connection admin(uri);
    const auto cut_listeners = [&admin] {
        return pqxx::nontransaction(admin)
            .exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                  "WHERE application_name = 'nomnik-scores notifications' AND datname = current_database()")
            .size();
    };
    struct Round {
        std::string name;
        bool cut;
    };
    for (const Round& round : {Round{"heard", false}, Round{"cut", true}, Round{"heard-again", false}}) {
        if (round.cut) {
            EXPECT_EQ(cut_listeners(), 2u) << "each instance listens on a connection of its own";
        }
        auto client = client_for(first.port());
        ASSERT_TRUE(submit(client, round.name, 100)) << first.output();
        EXPECT_EQ(listed_names(first.port()).count(round.name), 1u) << "its own submission, at once";
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        while (listed_names(second.port()).count(round.name) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(listed_names(second.port()).count(round.name), 1u) << round.name;
    }
    // The connections come back once cut.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::size_t listening = 0;
    while ((listening = pqxx::nontransaction(admin)
                            .exec("SELECT 1 FROM pg_stat_activity WHERE application_name = "
                                  "'nomnik-scores notifications' AND datname = current_database()")
                            .size()) < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(listening, 2u);
}

// The shipped set-up script on a real server: a role that is no superuser, owning a database
// the service can make its tables in; run again, it keeps the rows.
TEST(ServiceOnPostgres, SetupScriptMakesADatabaseTheServiceCanUse) {
    if (::geteuid() != 0 || std::system("command -v runuser >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the set-up script runs as root, through runuser";
    }
    TempDir etc;
    const std::string uri = "postgresql://scores_host@127.0.0.1:" + std::to_string(shared_postgres().port()) + "/hosted";
    const std::string run_script = "PGHOST=127.0.0.1 PGPORT=" + std::to_string(shared_postgres().port()) +
                                   " PGUSER=nomnik NOMNIK_SCORES_ETC='" + etc.path().string() + "' sh " +
                                   DEPLOY_DIR + "/setup-postgresql.sh 127.0.0.1 scores_host hosted >'" +
                                   (etc / "log").string() + "' 2>&1";
    ASSERT_EQ(std::system(run_script.c_str()), 0) << etc.read("log");
    const std::string first_password = etc.read("pgpass");
    EXPECT_TRUE(std::regex_match(first_password, std::regex(R"(127\.0\.0\.1:\*:hosted:scores_host:[0-9a-f]{48}\n)")))
        << first_password;
    EXPECT_EQ(std::filesystem::status(etc / "pgpass").permissions() & std::filesystem::perms::group_all,
              std::filesystem::perms::none);
    {
        pqxx::connection admin(shared_postgres().uri("postgres"));
        EXPECT_EQ(pqxx::nontransaction(admin).exec1("SELECT rolsuper FROM pg_roles WHERE rolname = 'scores_host'")[0].as<bool>(),
                  false);
    }
    {
        ScoresProcess service = instance_on(uri);
        ASSERT_GT(service.port(), 0) << service.output();
        auto client = client_for(service.port());
        EXPECT_TRUE(submit(client, "Ann", 70)) << service.output();
    }
    ASSERT_EQ(std::system(run_script.c_str()), 0) << etc.read("log");
    EXPECT_NE(etc.read("pgpass"), first_password);
    ScoresProcess again = instance_on(uri);
    ASSERT_GT(again.port(), 0) << again.output();
    EXPECT_EQ(listed_names(again.port()), std::set<std::string>{"Ann"});
    // Names that are not plain identifiers never reach SQL.
    const std::string refused = "NOMNIK_SCORES_ETC='" + etc.path().string() + "' sh " + DEPLOY_DIR +
                                "/setup-postgresql.sh h 'x; DROP DATABASE hosted' >/dev/null 2>&1";
    EXPECT_NE(std::system(refused.c_str()), 0);
}

// A database that stops answering without closing its connections (SIGSTOP) in the middle of a
// burst: health and submissions say 503 within 3 s, GET serves the last rows marked stale, SIGTERM still ends the service within 6 s, and every
// acknowledged submission is in the table once the database goes on.
TEST(ServiceOnPostgres, FrozenDatabaseGets503InTimeAndCannotHoldTheStop) {
    constexpr int CLIENTS = 4;
    constexpr int AT_MOST = 100000;
    const std::string uri = shared_postgres().fresh_database();
    ScoresProcess service = instance_on(uri);
    ASSERT_GT(service.port(), 0) << service.output();
    ASSERT_EQ(status_of(service.port(), HEALTH_PATH), 200);

    Submitters submitters(service.port(), CLIENTS, AT_MOST, Submitters::OnFailure::go_on);
    wait_for_acknowledged(submitters, 100);
    struct ThawAtTheEnd {
        ThawAtTheEnd() { shared_postgres().freeze(); }
        ~ThawAtTheEnd() { shared_postgres().thaw(); }
    } frozen;

    auto client = client_for(service.port());
    client.set_read_timeout(10);
    const auto frozen_at = std::chrono::steady_clock::now();
    // The health route answers from what the probe found: it turns within 2 s, never blocks.
    EXPECT_TRUE(becomes(service.port(), HEALTH_PATH, 503, 3s));
    const auto stale = [&client] {
        const auto result = client.Get(SCORES_PATH);
        return result && result->status == 200 && result->get_header_value("Warning") == R"(110 - "Response is Stale")";
    };
    while (!stale() && std::chrono::steady_clock::now() - frozen_at < 3s) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(stale()) << "GET did not serve the last rows marked stale within 3 s";
    const auto start = std::chrono::steady_clock::now();
    const auto submitted = client.Post(SCORES_PATH, R"({"name":"frozen","score":1})", "application/json");
    ASSERT_TRUE(submitted) << httplib::to_string(submitted.error());
    EXPECT_EQ(submitted->status, 503);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    service.send_signal(SIGTERM);
    // Timed to the service's last line: a sanitizer build checks for leaks after it, and that
    // check alone can take seconds on a busy machine.
    EXPECT_TRUE(service.wait_for_line("stopped", 6s)) << service.output();
    EXPECT_EQ(service.wait_exit_code(), 0);
    submitters.finish();
    submitters.join();

    shared_postgres().thaw();
    const std::set<std::string> stored = stored_names(uri);
    for (const std::string& name : submitters.acknowledged()) EXPECT_TRUE(stored.count(name)) << name << " was lost";
    EXPECT_EQ(stored.count("frozen"), 0u);
}
