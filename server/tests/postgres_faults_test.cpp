// The real service on a real PostgreSQL while the database stops taking writes: switched to
// read-only for every session, or stopped. The health route must say so within 2 s and recover
// within 2 s; no submission is acknowledged that is not in the table. And two instances on a
// server with too few connections for both: neither reads nor writes starve.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <functional>
#include <memory>
#include <pqxx/pqxx>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fault_ledger.h"
#include "postgres_server.h"
#include "score_clients.h"
#include "scores_process.h"

using namespace fault_ledger;

namespace {

// As a host would switch a primary to read-only: for every session, those open included.
void set_read_only(const std::string& uri, bool on) {
    pqxx::connection connection(uri);
    pqxx::nontransaction admin(connection);
    admin.exec("SET default_transaction_read_only = off");
    admin.exec(on ? "ALTER SYSTEM SET default_transaction_read_only = on" : "ALTER SYSTEM RESET default_transaction_read_only");
    admin.exec("SELECT pg_reload_conf()");
}

struct Fault {
    const char* name;
    std::function<void(const std::string& uri)> inflict;
    std::function<void(const std::string& uri)> mend;
};

const std::vector<Fault>& faults() {
    static const std::vector<Fault> table{
        {"default_transaction_read_only", [](const std::string& uri) { set_read_only(uri, true); },
         [](const std::string& uri) { set_read_only(uri, false); }},
        {"database stopped", [](const std::string&) { shared_postgres().stop(); },
         [](const std::string&) { shared_postgres().start(); }},
    };
    return table;
}

class PostgresFaults : public testing::TestWithParam<std::size_t> {};

}  // namespace

TEST_P(PostgresFaults, HealthTellsAndNoSubmissionIsLost) {
    const Fault& fault = faults()[GetParam()];
    SCOPED_TRACE(fault.name);
    const std::string uri = shared_postgres().fresh_database();
    Ledger ledger;
    auto arguments = local_service_arguments(uri);
    arguments.push_back("--quiet");
    ScoresProcess service(arguments);
    ASSERT_GT(service.port(), 0) << service.output();
    ASSERT_TRUE(health_becomes(service.port(), 200));
    ASSERT_TRUE(ledger.submit_to(service.port(), "before"));

    fault.inflict(uri);
    const auto failing = health_becomes(service.port(), 503);
    EXPECT_TRUE(failing) << "health never said 503";
    if (failing) {
        EXPECT_LE(*failing, HEALTH_WITHIN);
    }
    for (int i = 0; i < 3; ++i) ledger.submit_to(service.port(), "during");

    fault.mend(uri);
    const auto working = health_becomes(service.port(), 200);
    ASSERT_TRUE(working) << "health never said 200 again";
    EXPECT_LE(*working, HEALTH_WITHIN);
    EXPECT_TRUE(ledger.submit_to(service.port(), "after"));
    service.send_signal(SIGTERM);
    EXPECT_EQ(service.wait_exit_code(), 0);

    const std::set<std::string> stored = stored_names(uri);
    for (const std::string& name : ledger.acknowledged) EXPECT_TRUE(stored.count(name)) << name << " was acknowledged";
    for (const std::string& name : ledger.refused) EXPECT_FALSE(stored.count(name)) << name << " was refused";
    EXPECT_FALSE(ledger.refused.empty()) << "no submission was refused while the database took no writes";
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresFaults, testing::Range<std::size_t>(0, 2),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return info.param == 0 ? std::string("read_only") : std::string("stopped");
                         });

// Connections of `role` taken by the test until the server refuses one: no slot is left.
std::vector<std::unique_ptr<pqxx::connection>> every_free_slot(const std::string& uri) {
    std::vector<std::unique_ptr<pqxx::connection>> taken;
    for (;;) {
        try {
            taken.push_back(std::make_unique<pqxx::connection>(uri));
        } catch (const pqxx::broken_connection&) {
            return taken;
        }
    }
}

// max_connections too small for two instances at full budget (each holds up to --threads + 2,
// here 3 + 3 against 5): one instance's submissions load the database while both serve the top
// ten, and for a while the reading instance has no connection at all. Reads answer from the
// copy in memory whatever connection they cannot have, and writes are not held up by reads:
// every GET is 200 (marked stale while there was no connection), every submission is
// acknowledged, and the reading instance lists the best of them once it can read again.
TEST(PostgresConnectionBudget, TwoInstancesOnFiveConnectionsReadAndWriteWithoutStarving) {
    // Five for the instances' role: of eight, one is the test's superuser connection below (held
    // throughout) and two are kept for superusers (the test's own reads of the table).
    PostgresServer server("-c max_connections=8 -c superuser_reserved_connections=2");
    {
        pqxx::connection admin(server.uri("postgres"));
        pqxx::nontransaction(admin).exec("CREATE ROLE scores LOGIN");
        pqxx::nontransaction(admin).exec("CREATE DATABASE budget OWNER scores");
    }
    pqxx::connection admin(server.uri("budget"));
    pqxx::nontransaction(admin).exec("ALTER SCHEMA public OWNER TO scores");
    const std::string uri = "postgresql://scores@127.0.0.1:" + std::to_string(server.port()) + "/budget";
    const auto instance = [&uri](const std::string& name) {
        return std::make_unique<ScoresProcess>(std::vector<std::string>{
            "--host", "127.0.0.1", "--port", "0", "--db", uri + "?application_name=" + name, "--threads", "1",
            "--post-rate", "0", "--accept-unverified", "--quiet"});
    };
    // The reader first: the writer is the one left a connection short.
    const auto reader = instance("budget_reader");
    ASSERT_GT(reader->port(), 0) << reader->output();
    ASSERT_TRUE(health_becomes(reader->port(), 200)) << reader->output();
    const auto writer = instance("budget_writer");
    ASSERT_GT(writer->port(), 0) << writer->output();
    ASSERT_TRUE(health_becomes(writer->port(), 200)) << writer->output();

    // The reader's store connections (its listener keeps its own name) are ended and their
    // slots taken before it can have them again.
    const auto squeeze_reader = [&admin, &uri] {
        std::vector<std::unique_ptr<pqxx::connection>> taken;
        for (int tries = 0; tries < 20; ++tries) {
            const auto left = pqxx::nontransaction(admin).exec(
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'budget_reader'");
            if (left.empty() && !taken.empty()) break;
            std::this_thread::sleep_for(50ms);
            for (auto& connection : every_free_slot(uri)) taken.push_back(std::move(connection));
        }
        return taken;
    };
    struct Got {
        int status;
        bool stale;
    };
    const auto get = [](int port) {
        auto client = client_for(port);
        client.set_read_timeout(5);
        const auto result = client.Get(SCORES_PATH);
        return result ? Got{result->status, result->has_header("Warning")} : Got{0, false};
    };

    constexpr int CLIENTS = 4;
    std::vector<int> statuses;
    std::set<std::string> names;
    std::size_t refused = 0;
    bool squeezed = false, served_stale = false;
    {
        Submitters submitters(writer->port(), CLIENTS, 100000, Submitters::OnFailure::go_on);
        const auto start = Clock::now();
        std::vector<std::unique_ptr<pqxx::connection>> taken;
        // The slots are held until the reader has answered from its copy (it needs a change to
        // read, and a busy machine may take a while to bring one), or for 12 s at most.
        while ((Clock::now() - start < 6s || submitters.count() < 100 || !taken.empty()) &&
               Clock::now() - start < 60s) {
            if (!squeezed && Clock::now() - start > 1s) {
                taken = squeeze_reader();
                squeezed = !taken.empty();
            }
            if (served_stale || Clock::now() - start > 12s) taken.clear();
            const Got read = get(reader->port());
            statuses.push_back(read.status);
            served_stale = served_stale || (read.stale && !taken.empty());
            statuses.push_back(get(writer->port()).status);
            std::this_thread::sleep_for(10ms);
        }
        submitters.finish();
        submitters.join();
        names = submitters.acknowledged();
        refused = submitters.failures();
    }
    ASSERT_TRUE(squeezed) << "no connection slot could be taken from the reader";
    EXPECT_TRUE(served_stale) << "the reader never went without a connection";
    EXPECT_EQ(statuses, std::vector<int>(statuses.size(), 200));
    EXPECT_GE(names.size(), 100u);
    EXPECT_EQ(refused, 0u) << "a read held up a write";
    const std::set<std::string> stored = stored_names(server.uri("budget"));
    for (const std::string& name : names) EXPECT_TRUE(stored.count(name)) << name << " was acknowledged";

    // Once the load is over the reader lists the ten best: client c's i-th scored c * 100000 + i.
    std::vector<std::pair<long, std::string>> ranked;
    for (const std::string& name : names) {
        const auto dash = name.find('-');
        ranked.emplace_back(std::stol(name.substr(1, dash - 1)) * 100000 + std::stol(name.substr(dash + 1)), name);
    }
    std::sort(ranked.rbegin(), ranked.rend());
    std::set<std::string> best;
    for (std::size_t i = 0; i < ranked.size() && i < 10; ++i) best.insert(ranked[i].second);
    const auto deadline = Clock::now() + 5s;
    while (listed_names(reader->port()) != best && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(listed_names(reader->port()), best);
}
