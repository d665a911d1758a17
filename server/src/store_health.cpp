/*
 * Folds probe results and submission outcomes into one state under state_mutex_, which current()
 * reads without calling the store. The constructor probes on the caller's thread, so a state
 * exists before start() launches the loop. That loop sleeps under run_mutex_ and probes when no
 * recent success stands in. stop() only signals; join() must follow it, or it waits on a loop that
 * never ends.
 */
#include "store_health.h"

#include "log_line.h"

namespace {

std::int64_t ticks(StoreHealth::Clock::time_point time) { return time.time_since_epoch().count(); }

constexpr std::int64_t STALLED_TICKS =
    std::chrono::duration_cast<StoreHealth::Clock::duration>(StoreHealth::STALLED).count();

}  // namespace

StoreHealth::StoreHealth(ScoreStore& store, std::function<void()> probe_failed)
    : store_(store), probe_failed_(std::move(probe_failed)) {
    probe();
}

StoreHealth::~StoreHealth() {
    stop();
    join();
}

StoreHealth::State StoreHealth::current() const {
    const std::int64_t started = probe_started_.load(std::memory_order_relaxed);
    // A hung probe records nothing, so its age overrides state_: begun 800 ms ago, it reads as
    // failed even if state_.ok is true.
    if (started != 0 && ticks(Clock::now()) - started > STALLED_TICKS) {
        return {false, "the score store does not answer"};
    }
    const std::lock_guard lock(state_mutex_);
    return state_;
}

void StoreHealth::write_succeeded() { record(true, {}); }

void StoreHealth::write_failed(const std::string& why) { record(false, why); }

// The latest outcome wins. Only changes are logged: an outage makes one line, not one a second.
void StoreHealth::record(bool ok, const std::string& why) {
    const std::lock_guard lock(state_mutex_);
    if (ok) last_success_ = Clock::now();
    // The first outcome is no change: only a start that cannot write is worth a line.
    if (ok && !state_.ok && known_) log_line("the score store takes writes");
    if (!ok && (state_.ok || !known_)) log_line("the score store refuses writes: " + why);
    known_ = true;
    state_.ok = ok;
    state_.error = ok ? std::string() : "the score store cannot store submissions";
}

void StoreHealth::probe() {
    probe_started_.store(ticks(Clock::now()), std::memory_order_relaxed);
    try {
        store_.probe_write();
        // Cleared as soon as the store answers, so current() goes back to state_.
        probe_started_.store(0, std::memory_order_relaxed);
        record(true, {});
    } catch (const std::exception& e) {
        probe_started_.store(0, std::memory_order_relaxed);
        if (probe_failed_) probe_failed_();
        record(false, e.what());
    }
}

void StoreHealth::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void StoreHealth::stop() {
    {
        const std::lock_guard lock(run_mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void StoreHealth::join() {
    if (thread_.joinable()) thread_.join();
}

bool StoreHealth::pause_until(Clock::time_point until) {
    std::unique_lock lock(run_mutex_);
    // False means stopping. The flag is tested under the lock, so a stop() made before the wait
    // still ends it at once.
    return !wake_.wait_until(lock, until, [this] { return stopping_; });
}

void StoreHealth::run() {
    while (pause_until(Clock::now() + PERIOD)) {
        bool proven = false;
        {
            // Submissions that committed within the period have shown what a probe would.
            const std::lock_guard lock(state_mutex_);
            // A success 300 ms ago skips this round; after a failure state_.ok is false, so each
            // round probes until a write works.
            proven = state_.ok && Clock::now() - last_success_ < PERIOD;
        }
        if (!proven) probe();
    }
}
