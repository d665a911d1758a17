#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"

// The best rows and the JSON body of GET, kept in memory so a GET never waits for the store
// (and the rows of the web page, with their ids and times).
// Read again after every change committed through the store that may change them (before that
// commit's call returns), as soon as the database announces another process's change, and at least every
// REREAD: that also catches changes nobody announced (a SQLite file moderated by a command)
// and a database that stopped answering. While the last read failed, or one has been under
// way for longer than STALLED, GET says the store is unavailable rather than serve a copy that
// may be old. (A cache that has read the rows once serves them, marked stale, instead: see Reply.)
class TopTenCache {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds REREAD{1000};
    static constexpr std::chrono::milliseconds STALLED{1000};
    // Announced changes are read at most this often: a burst of commits costs one read.
    static constexpr std::chrono::milliseconds MIN_GAP{50};

    // What GET answers now.
    struct Reply {
        int status = 200;            // 200, or 503 (the store may come back) or 500
        std::string body;            // the JSON of `rows` when 200
        std::string error;           // why not, otherwise
        std::vector<ScoreRow> rows;  // the best `limit` rows when 200
        std::vector<StoredRow> ranked;  // the best `ranked_rows` (or `limit`, if more) when 200
        // When 200: the rows are the last good read's, kept while the store cannot be reached.
        bool stale = false;
        std::chrono::system_clock::time_point read_at;  // when the rows were read
    };

    // Reads the store once before returning; hooks onto its commits where it reports them.
    // With verified_only, of the verified rows alone; with a level, that level's board in `mode` alone.
    TopTenCache(ScoreStore& store, std::size_t limit, std::size_t ranked_rows = 0, bool verified_only = false,
                std::string level = {}, std::string mode = "classic");
    ~TopTenCache();
    TopTenCache(const TopTenCache&) = delete;
    TopTenCache& operator=(const TopTenCache&) = delete;

    // Cheap, from any thread: no store call.
    std::shared_ptr<const Reply> current() const;

    // Reads the store again unless a read that started after this call has already finished.
    // From any thread; never throws. Needed only for changes the store does not report.
    void refresh() noexcept;

    // False when the store does not report its own commits: refresh() after each change.
    bool sees_commits() const { return sees_commits_; }

    // A call to the store just found it unavailable: GET says so until a read succeeds.
    void store_failed();

    // The thread that reads again on announcements and every REREAD. Start it once the
    // process's signals are set up. stop() only asks it to end (from any thread, at once);
    // join() waits for that, at most one store call.
    void start();
    void stop();
    void join();

private:
    bool may_change_rows(const ScoreStore::Commit& commit) const;
    void read();
    void publish(std::shared_ptr<const Reply> reply, const std::string& failure_text);
    void run();
    // Sleeps until `until` or stop(); false once stopping (at once when already).
    bool pause_until(Clock::time_point until);

    // The last good reply marked stale, or unavailable_ before any read succeeded.
    std::shared_ptr<const Reply> stale_or_unavailable() const;

    ScoreStore& store_;
    std::size_t limit_;
    std::size_t ranked_rows_;
    bool verified_only_;
    std::string level_;
    std::string mode_;

    bool sees_commits_;

    mutable std::mutex reply_mutex_;
    std::shared_ptr<const Reply> reply_;
    bool failed_ = false;
    const std::shared_ptr<const Reply> unavailable_;
    std::shared_ptr<const Reply> stale_;  // the last good reply, marked stale
    std::atomic<std::int64_t> read_started_{0};  // Clock ticks of the read under way, 0 when none

    // One read at a time; a read covers every refresh() asked for before it began.
    std::mutex read_mutex_;
    std::atomic<std::uint64_t> asked_{0};
    std::uint64_t covered_ = 0;

    std::mutex run_mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
