// A backup of a live SQLite file, taken with the command while clients keep submitting, then
// restored under a new service: every row acknowledged before the backup began must be served.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "score_clients.h"
#include "scores_process.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

void wait_for_acknowledged(Submitters& submitters, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (submitters.count() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
}

std::vector<std::string> with_limit(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--limit", "1000"});
    return arguments;
}

}  // namespace

TEST(ScoresBackup, RestoredBackupTakenUnderLoadServesEveryAcknowledgedRow) {
    constexpr int CLIENTS = 4;
    constexpr int PER_CLIENT = 200;  // all of them fit in one GET of 1000 rows
    TempDir dir;
    const std::string db = (dir / "scores.db").string();
    const std::string backup = (dir / "backup.db").string();
    ScoresProcess service(with_limit(local_service_arguments(db)));
    ASSERT_GT(service.port(), 0) << service.output();

    Submitters submitters(service.port(), CLIENTS, PER_CLIENT);
    wait_for_acknowledged(submitters, 150);
    const std::set<std::string> before = submitters.acknowledged();
    ScoresProcess backing_up({"backup", "--db", db, backup});
    EXPECT_EQ(backing_up.wait_exit_code(), 0) << backing_up.output();
    // The load went on while the copy was taken.
    wait_for_acknowledged(submitters, before.size() + 100);
    submitters.finish();
    submitters.join();
    EXPECT_EQ(submitters.failures(), 0u);

    const std::string restored = (dir / "restored.db").string();
    std::filesystem::copy_file(backup, restored);
    ScoresProcess after(with_limit(local_service_arguments(restored)));
    ASSERT_GT(after.port(), 0) << after.output();
    const std::set<std::string> served = listed_names(after.port());
    std::size_t missing = 0;
    for (const std::string& name : before) missing += served.count(name) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << "of " << before.size() << " acknowledged before the backup";
    EXPECT_LE(served.size(), submitters.acknowledged().size());
}
