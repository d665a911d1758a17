// The real service on a real PostgreSQL while the database stops taking writes: switched to
// read-only for every session, or stopped. The health route must say so within 2 s and recover
// within 2 s; no submission is acknowledged that is not in the table.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <pqxx/pqxx>
#include <set>
#include <string>

#include "fault_ledger.h"
#include "postgres_server.h"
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
