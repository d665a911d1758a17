// Health checks by the hundred beside a load of submissions, as a balancer or anyone else may
// send them (the last failure's status, or minus httplib's error, is shown when one fails): every check is 200, every submission is acknowledged, and the store sees no more of
// the health route than its own probe, at most once a second, whatever the number of checks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "score_clients.h"
#include "server_in_thread.h"
#include "sqlite_backed_store.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

// Counts the store's own health queries: the probe's writes come through check() here.
class CountingStore : public SqliteBackedStore {
public:
    using SqliteBackedStore::SqliteBackedStore;
    void check() override {
        ++checks;
        SqliteBackedStore::check();
    }
    std::atomic<int> checks = 0;
};

}  // namespace

TEST(HealthFlood, CostsTheStoreNothingAndHoldsUpNoSubmission) {
    constexpr int SUBMITTERS = 2, EACH = 150, CHECKERS = 4;
    TempDir dir;
    CountingStore store(dir / "scores.db");
    ServerInThread server(store, 10, 4);
    const int checks_before = store.checks;
    const auto start = std::chrono::steady_clock::now();

    std::atomic<bool> done = false;
    std::atomic<int> healthy = 0, unhealthy = 0, last_failure = 0;
    std::vector<std::thread> checkers;
    for (int i = 0; i < CHECKERS; ++i) {
        checkers.emplace_back([&] {
            auto client = client_for(server.port());
            while (!done) {
                const auto result = client.Get(HEALTH_PATH);
                ++(result && result->status == 200 ? healthy : unhealthy);
                if (!(result && result->status == 200)) last_failure = result ? result->status : -static_cast<int>(result.error());
                // Hundreds a second still, without four busy loops taking a two-core machine.
                std::this_thread::sleep_for(2ms);
            }
        });
    }
    {
        Submitters submitters(server.port(), SUBMITTERS, EACH);
        submitters.join();
        EXPECT_EQ(submitters.count(), static_cast<std::size_t>(SUBMITTERS * EACH));
    }
    // Checks go on a little longer without submissions: the probe may run again.
    std::this_thread::sleep_for(1500ms);
    done = true;
    for (std::thread& checker : checkers) checker.join();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(unhealthy, 0) << "the last: " << last_failure;
    EXPECT_GE(healthy, 200);
    EXPECT_LE(store.checks - checks_before, seconds + 2) << healthy << " health checks in " << seconds << " s";
}
