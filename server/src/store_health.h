#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "score_store.h"

// Whether the store takes writes now, as the health route tells a balancer. Kept up to date by
// a probe that really writes (ScoreStore::probe_write(), at most once every PERIOD, skipped while
// submissions keep committing) and by the outcome of every submission, so the route itself never
// calls the store: a flood of health checks costs the database nothing.
// A probe still under way after STALLED counts as a failure (a held lock, a stalled database),
// so a fault shows within PERIOD + STALLED, and the first write that works again clears it.
class StoreHealth {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds PERIOD{1000};
    static constexpr std::chrono::milliseconds STALLED{700};

    struct State {
        bool ok = false;
        std::string error;  // why not, when not ok
    };

    // Probes once before returning. `probe_failed` runs after every failed probe (for metrics).
    explicit StoreHealth(ScoreStore& store, std::function<void()> probe_failed = {});
    ~StoreHealth();
    StoreHealth(const StoreHealth&) = delete;
    StoreHealth& operator=(const StoreHealth&) = delete;

    // Cheap, from any thread: no store call.
    State current() const;

    // A submission's write committed, or failed with `why`.
    void write_succeeded();
    void write_failed(const std::string& why);

    // The probing thread; like TopTenCache's: start once signals are set up, stop() from any
    // thread, join() waits for the probe under way.
    void start();
    void stop();
    void join();

private:
    void probe();
    void record(bool ok, const std::string& why);
    void run();
    bool pause_until(Clock::time_point until);

    ScoreStore& store_;
    std::function<void()> probe_failed_;

    mutable std::mutex state_mutex_;
    State state_;
    bool known_ = false;  // an outcome has been recorded
    Clock::time_point last_success_{};  // of a probe or a submission
    std::atomic<std::int64_t> probe_started_{0};  // Clock ticks of the probe under way, 0 when none

    std::mutex run_mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
