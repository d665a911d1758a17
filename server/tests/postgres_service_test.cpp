// The real nomnik-scores processes on one PostgreSQL database: behind HAProxy with an instance
// killed mid-load, and with the database stopped and started again under load.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <thread>

#include "haproxy_process.h"
#include "postgres_server.h"
#include "score_clients.h"
#include "score_http_server.h"
#include "scores_process.h"

using namespace std::chrono_literals;

namespace {

// An instance on an ephemeral port, its GET listing up to 1000 rows (all a test submits).
ScoresProcess instance_on(const std::string& uri) {
    return ScoresProcess({"--host", "127.0.0.1", "--port", "0", "--db", uri, "--limit", "1000"});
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

std::set<std::string> stored_names(const std::string& uri) {
    pqxx::connection connection(uri);
    std::set<std::string> names;
    for (const auto& row : pqxx::nontransaction(connection).exec("SELECT player FROM submissions")) {
        names.insert(row[0].as<std::string>());
    }
    return names;
}

void wait_for_acknowledged(Submitters& submitters, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (submitters.count() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
}

}  // namespace

TEST(ServiceOnPostgres, TwoInstancesBehindHaproxyLoseNoAcknowledgedSubmissionWhenOneIsKilled) {
    constexpr int CLIENTS = 4;
    constexpr int PER_CLIENT = 150;
    const std::string uri = shared_postgres().fresh_database();
    ScoresProcess first = instance_on(uri);
    ScoresProcess second = instance_on(uri);
    ASSERT_GT(first.port(), 0) << first.output();
    ASSERT_GT(second.port(), 0) << second.output();
    HaproxyProcess balancer({first.port(), second.port()});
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
        EXPECT_EQ(status_of(service.port(), SCORES_PATH), 503);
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

// A database that stops answering without closing its connections (SIGSTOP) in the middle of a
// burst: every route says 503 within 3 s, SIGTERM still ends the service within 6 s, and every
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
    const std::vector<std::pair<std::string, std::function<httplib::Result()>>> routes{
        {"health", [&] { return client.Get(HEALTH_PATH); }},
        {"scores", [&] { return client.Get(SCORES_PATH); }},
        {"submission", [&] { return client.Post(SCORES_PATH, R"({"name":"frozen","score":1})", "application/json"); }},
    };
    for (const auto& [label, call] : routes) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = call();
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(result) << label << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 503) << label;
        EXPECT_LT(took, 3s) << label;
    }

    const auto signalled = std::chrono::steady_clock::now();
    service.send_signal(SIGTERM);
    EXPECT_EQ(service.wait_exit_code(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 6s);
    submitters.finish();
    submitters.join();

    shared_postgres().thaw();
    const std::set<std::string> stored = stored_names(uri);
    for (const std::string& name : submitters.acknowledged()) EXPECT_TRUE(stored.count(name)) << name << " was lost";
    EXPECT_EQ(stored.count("frozen"), 0u);
}
