// The copy of the best rows that GET answers from: how it follows the store's own commits,
// changes made behind its back, and a store that fails or stops answering.
#include "top_ten_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>

#include "sqlite_score_store.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> names(const TopTenCache& cache) {
    std::vector<std::string> listed;
    for (const ScoreRow& row : cache.current()->rows) listed.push_back(row.player);
    return listed;
}

// Polls (bounded) until the cache lists `expected`.
bool comes_to_list(const TopTenCache& cache, const std::vector<std::string>& expected, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (names(cache) != expected) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Whose reads can be made to fail, or to hang until let go.
class ScriptedStore : public ScoreStore {
public:
    using ScoreStore::add;
    using ScoreStore::best;
    enum class Reads { answer, unavailable, fail, hang };

    void set(Reads reads) {
        {
            const std::lock_guard lock(mutex_);
            reads_ = reads;
        }
        changed_.notify_all();
    }
    void add(const std::string& player, std::int64_t score, bool) override {
        const std::lock_guard lock(mutex_);
        rows_.push_back({player, score});
    }
    std::vector<ScoreRow> best(std::size_t limit, bool) override {
        std::vector<ScoreRow> rows;
        for (const StoredRow& row : ranked(limit)) rows.push_back({row.player, row.score});
        return rows;
    }
    std::vector<StoredRow> ranked(std::size_t) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return reads_ != Reads::hang; });
        if (reads_ == Reads::unavailable) throw StoreUnavailable("connection refused");
        if (reads_ == Reads::fail) throw std::runtime_error("disk gone");
        std::vector<StoredRow> rows;
        for (const ScoreRow& row : rows_) {
            StoredRow stored;
            stored.id = static_cast<std::int64_t>(rows.size()) + 1;
            stored.player = row.player;
            stored.score = row.score;
            rows.push_back(std::move(stored));
        }
        return rows;
    }
    std::vector<StoredRow> newest(std::size_t) override { return {}; }
    Moderation set_hidden(std::int64_t, bool, const std::string&) override { return Moderation::no_such_row; }
    void check() override {}

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Reads reads_ = Reads::answer;
    std::vector<ScoreRow> rows_;
};

}  // namespace

// Commits through the store are in the copy before the committing call returns; a change made
// by another connection to the file (the moderation command) within the reread interval.
TEST(TopTenCache, FollowsCommitsAtOnceAndOtherWritersWithinTheRereadInterval) {
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    TopTenCache cache(store, 2, 3);
    EXPECT_EQ(cache.current()->status, 200);
    EXPECT_EQ(nlohmann::json::parse(cache.current()->body), nlohmann::json::parse(R"({"scores": []})"));
    cache.start();

    store.add("Ann", 70);
    EXPECT_EQ(names(cache), std::vector<std::string>{"Ann"});
    store.add("Bob", 90);
    store.add("Cid", 10);
    EXPECT_EQ(names(cache), (std::vector<std::string>{"Bob", "Ann"}));
    // The body the game reads: "player" and "score" of each row, with more it ignores.
    const auto rows = nlohmann::json::parse(cache.current()->body)["scores"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["player"], "Bob");
    EXPECT_EQ(rows[0]["score"], 90);
    EXPECT_EQ(rows[1]["player"], "Ann");
    EXPECT_TRUE(rows[1].contains("id") && rows[1].contains("when") && rows[1].contains("ticks") &&
                rows[1].contains("verified"));
    // The page's rows go further than the GET's, with their ids.
    ASSERT_EQ(cache.current()->ranked.size(), 3u);
    EXPECT_EQ(cache.current()->ranked[2].player, "Cid");
    EXPECT_EQ(cache.current()->ranked[2].id, 3);
    ASSERT_EQ(store.set_hidden(2, true, "checked"), Moderation::changed);
    EXPECT_EQ(names(cache), (std::vector<std::string>{"Ann", "Cid"}));

    SqliteScoreStore other_process(dir / "scores.db");
    ASSERT_EQ(other_process.set_hidden(2, false, "checked again"), Moderation::changed);
    other_process.add("Dan", 80);
    EXPECT_TRUE(comes_to_list(cache, {"Bob", "Dan"}, TopTenCache::REREAD + 1s)) << testing::PrintToString(names(cache));
}

// A commit that cannot change the best rows costs no read: a row below, or tied with, the last
// of a full list (ties keep arrival order), or an unverified row where only verified ones count.
TEST(TopTenCache, ReadsAgainOnlyForACommitThatMayChangeTheBestRows) {
    class CountingStore : public SqliteScoreStore {
    public:
        using SqliteScoreStore::SqliteScoreStore;
        std::vector<StoredRow> ranked(std::size_t limit) override {
            ++reads;
            return SqliteScoreStore::ranked(limit);
        }
        std::vector<StoredRow> verified_ranked(std::size_t limit) override {
            ++reads;
            return SqliteScoreStore::verified_ranked(limit);
        }
        std::atomic<int> reads{0};
    };
    struct Case {
        const char* what;
        std::vector<std::int64_t> before;  // scores already stored, all verified
        std::int64_t added;
        bool verified;
        bool verified_only;
        bool read_again;
    };
    const Case cases[] = {
        {"above the last row", {90, 80, 70}, 75, false, false, true},
        {"tied with the last row", {90, 80, 70}, 70, false, false, false},
        {"below the last row", {90, 80, 70}, 10, false, false, false},
        {"a list not yet full", {90, 80}, 10, false, false, true},
        {"unverified where only verified count", {90, 80, 70}, 95, false, true, false},
        {"verified where only verified count", {90, 80, 70}, 95, true, true, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CountingStore store(dir / "scores.db");
        for (const std::int64_t score : c.before) store.add("Old", score, true);
        TopTenCache cache(store, 3, 3, c.verified_only);
        const int reads = store.reads;
        store.add("New", c.added, c.verified);
        EXPECT_EQ(store.reads > reads, c.read_again) << c.what;
        const std::vector<std::string> listed = names(cache);
        const bool listed_new = std::find(listed.begin(), listed.end(), "New") != listed.end();
        EXPECT_EQ(listed_new, c.read_again) << c.what;
    }
}

// Every way a read can go, and what GET is then told; the copy comes back with the store.
TEST(TopTenCache, SaysWhatTheStoreIsWhileItFailsAndRecovers) {
    struct Case {
        const char* label;
        ScriptedStore::Reads reads;
        int status;
    };
    for (const Case& c : {Case{"unavailable", ScriptedStore::Reads::unavailable, 503},
                          Case{"failing", ScriptedStore::Reads::fail, 500}}) {
        ScriptedStore store;
        store.add("Ann", 70);
        store.set(c.reads);
        TopTenCache cache(store, 10);
        EXPECT_EQ(cache.current()->status, c.status) << c.label;
        EXPECT_TRUE(cache.current()->rows.empty()) << c.label;
        EXPECT_FALSE(cache.current()->error.empty()) << c.label;
        EXPECT_FALSE(cache.sees_commits()) << c.label;
        cache.start();
        store.set(ScriptedStore::Reads::answer);
        EXPECT_TRUE(comes_to_list(cache, {"Ann"}, TopTenCache::REREAD + 1s)) << c.label;
    }
}

// Another call that found the store gone, a read that hangs and a read that finds the database
// gone all keep the last rows read, marked stale with the time they were read, without waiting
// for the read to give up; a read that succeeds serves fresh rows again. Before any good read,
// there is nothing to keep: 503.
TEST(TopTenCache, KeepsTheLastRowsMarkedStaleWhileTheStoreIsOutOfReach) {
    ScriptedStore store;
    store.add("Ann", 70);
    TopTenCache cache(store, 10);
    ASSERT_EQ(cache.current()->status, 200);
    ASSERT_FALSE(cache.current()->stale);
    const auto read_at = cache.current()->read_at;
    const auto stale_ann = [&cache, read_at] {
        const auto reply = cache.current();
        return reply->status == 200 && reply->stale && reply->read_at == read_at &&
               reply->rows == std::vector<ScoreRow>{{"Ann", 70}};
    };
    cache.store_failed();
    EXPECT_TRUE(stale_ann()) << "another call found the store gone";
    cache.refresh();
    EXPECT_FALSE(cache.current()->stale);

    store.set(ScriptedStore::Reads::hang);
    auto stalled = std::async(std::launch::async, [&cache] { cache.refresh(); });
    EXPECT_FALSE(cache.current()->stale) << "a read just begun is no reason to doubt the rows";
    std::this_thread::sleep_for(TopTenCache::STALLED + 200ms);
    EXPECT_EQ(cache.current()->status, 200);
    EXPECT_TRUE(cache.current()->stale) << "a read that hangs";
    store.set(ScriptedStore::Reads::unavailable);
    stalled.get();
    cache.refresh();
    EXPECT_TRUE(cache.current()->stale) << "a read that finds the database gone";
    store.set(ScriptedStore::Reads::answer);
    cache.refresh();
    EXPECT_EQ(cache.current()->status, 200);
    EXPECT_FALSE(cache.current()->stale);

    ScriptedStore never_read;
    never_read.set(ScriptedStore::Reads::unavailable);
    TopTenCache empty(never_read, 10);
    empty.store_failed();
    EXPECT_EQ(empty.current()->status, 503);
}

// Refreshes asked for side by side each return with a copy that has every row committed
// before they were asked.
TEST(TopTenCache, EveryRefreshSeesWhatCommittedBeforeIt) {
    ScriptedStore store;
    TopTenCache cache(store, 1000);
    std::vector<std::thread> writers;
    std::atomic<int> missing = 0;
    for (int writer = 0; writer < 8; ++writer) {
        writers.emplace_back([&, writer] {
            for (int i = 0; i < 20; ++i) {
                const std::string name = std::to_string(writer) + "-" + std::to_string(i);
                store.add(name, i);
                cache.refresh();
                const auto rows = cache.current()->rows;
                if (std::none_of(rows.begin(), rows.end(), [&](const ScoreRow& row) { return row.player == name; })) {
                    ++missing;
                }
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(missing, 0);
}
