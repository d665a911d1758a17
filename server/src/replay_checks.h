#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// Replays played at once, and waiting for their turn, are bounded: a flood of long games takes
// a few cores and a short queue, never every worker, and the rest are told to come back.
class CheckQueue {
public:
    // `running` checks at once, `waiting` more queued behind them.
    CheckQueue(std::size_t running, std::size_t waiting) : running_(running), waiting_(waiting) {}

    // A place in the queue, held until the check is done; false when there was none.
    class Place {
    public:
        explicit Place(CheckQueue& queue);
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        explicit operator bool() const { return admitted_; }

    private:
        CheckQueue& queue_;
        bool admitted_ = false;
    };

    // Checks waiting for their turn now.
    std::size_t waiting();

private:
    std::size_t running_;
    std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t in_run_ = 0;
    std::size_t queued_ = 0;
};

// Simulated ticks per client: a bucket of TICKS_PER_MINUTE that fills again over a minute, so
// one address cannot keep the cores busy with long games; a whole game of the longest kind
// always fits in a full bucket.
class TickBudget {
public:
    using Clock = std::chrono::steady_clock;

    // `per_minute` ticks come back each minute, up to `most` at once; 0 lets everything through.
    TickBudget(std::int64_t per_minute, std::int64_t most) : per_minute_(per_minute), most_(most) {}

    // Takes `ticks` from the client's bucket; 0 when they were there, otherwise the seconds
    // until they will be (and nothing is taken).
    std::int64_t take(const std::string& client, std::int64_t ticks, Clock::time_point now);

private:
    struct Bucket {
        double ticks;
        Clock::time_point updated;
    };

    std::int64_t per_minute_;
    std::int64_t most_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};
