// The real service on a real SQLite file while the host's world goes wrong under it: the health
// route must say so within 2 s and recover within 2 s, a submission must be answered within 3 s,
// and no submission is acknowledged that is not in the file after a restart.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fault_ledger.h"
#include "score_clients.h"
#include "score_http_server.h"
#include "scores_process.h"
#include "temp_dir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using namespace fault_ledger;

std::vector<std::string> arguments(const fs::path& db) {
    auto args = local_service_arguments(db.string());
    args.insert(args.end(), {"--limit", "1000", "--quiet"});
    return args;
}

// Another process holding the file's write lock (a host's sqlite3 shell, a stuck instance).
class WriteLock {
public:
    explicit WriteLock(const fs::path& db) {
        sqlite3_open(db.c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { release(); }
    void release() {
        if (db_ == nullptr) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// Writes a file until the disk says it is full.
void fill_disk(const fs::path& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

// A small tmpfs, so the disk can be filled; mounted() false where mounting is not allowed.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

struct Fault {
    const char* name;
    // Breaks the store's world; what it returns mends it (nullptr: only a restart does).
    std::function<std::function<void()>(const fs::path& db)> inflict;
    bool needs_small_disk = false;
};

const std::vector<Fault>& faults() {
    static const std::vector<Fault> table{
        {"write lock held past the deadline",
         [](const fs::path& db) -> std::function<void()> {
             auto lock = std::make_shared<WriteLock>(db);
             EXPECT_TRUE(lock->held());
             return [lock] { lock->release(); };
         }},
        {"file deleted, then put back",
         [](const fs::path& db) -> std::function<void()> {
             const fs::path kept = db.string() + ".kept";
             fs::create_hard_link(db, kept);
             fs::remove(db);
             return [db, kept] {
                 fs::create_hard_link(kept, db);
                 fs::remove(kept);
             };
         }},
        {"file replaced by a copy",
         [](const fs::path& db) -> std::function<void()> {
             const fs::path copy = db.string() + ".copy";
             // A consistent copy, as a host restoring a backup would make one.
             sqlite3* source = nullptr;
             sqlite3_open(db.c_str(), &source);
             EXPECT_EQ(sqlite3_exec(source, ("VACUUM INTO '" + copy.string() + "'").c_str(), nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(source);
             // As the restore in docs/hosting.md says: the old file's -wal and -shm go with it.
             fs::rename(copy, db);
             fs::remove(db.string() + "-wal");
             fs::remove(db.string() + "-shm");
             return nullptr;
         }},
        {"disk full",
         [](const fs::path& db) -> std::function<void()> {
             const fs::path filler = db.parent_path() / "filler";
             fill_disk(filler);
             return [filler] { fs::remove(filler); };
         },
         true},
    };
    return table;
}

class StoreFaults : public testing::TestWithParam<std::size_t> {};

}  // namespace

TEST_P(StoreFaults, HealthTellsAndNoSubmissionIsLost) {
    const Fault& fault = faults()[GetParam()];
    SCOPED_TRACE(fault.name);
    TempDir dir;
    const fs::path folder = dir / "data";
    std::unique_ptr<SmallDisk> disk;
    if (fault.needs_small_disk) {
        disk = std::make_unique<SmallDisk>(folder);
        if (!disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    fs::create_directories(folder);
    const fs::path db = folder / "scores.db";
    Ledger ledger;
    std::function<void()> mend;
    {
        auto service = std::make_unique<ScoresProcess>(arguments(db));
        ASSERT_GT(service->port(), 0) << service->output();
        ASSERT_TRUE(health_becomes(service->port(), 200));
        ASSERT_TRUE(ledger.submit_to(service->port(), "before"));

        mend = fault.inflict(db);
        const auto failing = health_becomes(service->port(), 503);
        ASSERT_TRUE(failing) << "health never said 503";
        EXPECT_LE(*failing, HEALTH_WITHIN);
        for (int i = 0; i < 3; ++i) ledger.submit_to(service->port(), "during");
        EXPECT_EQ(health_status(service->port()), 503);

        if (mend) {
            mend();
        } else {
            service.reset();
            service = std::make_unique<ScoresProcess>(arguments(db));
            ASSERT_GT(service->port(), 0) << service->output();
        }
        const auto working = health_becomes(service->port(), 200);
        ASSERT_TRUE(working) << "health never said 200 again";
        EXPECT_LE(*working, HEALTH_WITHIN);
        EXPECT_TRUE(ledger.submit_to(service->port(), "after"));
        service->send_signal(SIGTERM);
        EXPECT_EQ(service->wait_exit_code(), 0);
    }
    // Every acknowledged row is in the file a new start reads; none that was refused.
    ScoresProcess restarted(arguments(db));
    ASSERT_GT(restarted.port(), 0) << restarted.output();
    const std::set<std::string> listed = listed_names(restarted.port());
    for (const std::string& name : ledger.acknowledged) EXPECT_TRUE(listed.count(name)) << name << " was acknowledged";
    for (const std::string& name : ledger.refused) EXPECT_FALSE(listed.count(name)) << name << " was refused";
    EXPECT_FALSE(ledger.refused.empty()) << "no submission was refused while the store was broken";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreFaults, testing::Range<std::size_t>(0, 4),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             std::string name = faults()[info.param].name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });
