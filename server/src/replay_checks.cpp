/*
 * Bounds what replay checking may cost, in two independent ways. A CheckQueue::Place blocks its
 * thread until a run slot is free, or is refused at once when slots and queue are both full, and
 * its destructor hands the slot on. TickBudget::take charges a client's bucket without blocking
 * and answers with the seconds to wait.
 */
#include "replay_checks.h"

#include <algorithm>
#include <cmath>

CheckQueue::Place::Place(CheckQueue& queue) : queue_(queue) {
    std::unique_lock lock(queue_.mutex_);
    // With 2 running and 1 waiting allowed, a third caller queues and a fourth is refused.
    if (queue_.in_run_ >= queue_.running_ && queue_.queued_ >= queue_.waiting_) return;
    ++queue_.queued_;
    queue_.freed_.wait(lock, [this] { return queue_.in_run_ < queue_.running_; });
    --queue_.queued_;
    ++queue_.in_run_;
    admitted_ = true;
}

CheckQueue::Place::~Place() {
    // A refused place never raised in_run_, so it must not lower it.
    if (!admitted_) return;
    {
        const std::lock_guard lock(queue_.mutex_);
        --queue_.in_run_;
    }
    queue_.freed_.notify_one();
}

std::size_t CheckQueue::waiting() {
    const std::lock_guard lock(mutex_);
    return queued_;
}

std::int64_t TickBudget::take(const std::string& client, std::int64_t ticks, Clock::time_point now) {
    if (per_minute_ == 0) return 0;
    const double per_second = static_cast<double>(per_minute_) / 60.0;
    const std::lock_guard lock(mutex_);
    // Full buckets are the same as none: forget them now and then so idle clients cost nothing.
    if (buckets_.size() > 4096) {
        std::erase_if(buckets_, [&](const auto& entry) {
            const double seconds = std::chrono::duration<double>(now - entry.second.updated).count();
            return entry.second.ticks + seconds * per_second >= static_cast<double>(most_);
        });
    }
    auto [bucket, fresh] = buckets_.try_emplace(client, Bucket{static_cast<double>(most_), now});
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - bucket->second.updated).count();
        bucket->second.ticks = std::min(static_cast<double>(most_), bucket->second.ticks + seconds * per_second);
        bucket->second.updated = now;
    }
    // A request above most_ is cut to it, since no wait would ever cover more.
    const double wanted = static_cast<double>(std::min(ticks, most_));
    if (bucket->second.ticks >= wanted) {
        bucket->second.ticks -= wanted;
        return 0;
    }
    // Rounded up: at 600 a minute, 30 wanted with 5 left is 2.5 s, so 3.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((wanted - bucket->second.ticks) / per_second)));
}
