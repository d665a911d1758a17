/*
 * One background thread sleeps until the earliest deadline among the registered sockets and shuts
 * down each socket whose time has come. Watches add and remove entries in a shared map under one
 * mutex, and a condition variable wakes the thread when a new watch or a cap may bring the next
 * deadline forward. The holder of a watch asks it afterwards whether the cut was made.
 */
#include "call_deadlines.h"

#include <sys/socket.h>

#include <algorithm>

#include "signal_free_thread.h"

CallDeadlines::CallDeadlines() {
    thread_ = start_signal_free_thread([this] { run(); });
}

CallDeadlines::~CallDeadlines() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // Joined with the mutex released, because run() must take it again to see closing_ and leave
    // its loop.
    thread_.join();
}

CallDeadlines::Watch::Watch(CallDeadlines& owner, int socket, Clock::time_point deadline) : owner_(owner) {
    {
        const std::lock_guard lock(owner_.mutex_);
        id_ = owner_.next_id_++;
        owner_.watched_.emplace(id_, Watched{socket, deadline});
    }
    owner_.changed_.notify_all();
}

// The thread is not woken: at worst it wakes at the erased deadline, finds nothing due and sleeps
// again.
CallDeadlines::Watch::~Watch() {
    const std::lock_guard lock(owner_.mutex_);
    owner_.watched_.erase(id_);
}

bool CallDeadlines::Watch::expired() const {
    const std::lock_guard lock(owner_.mutex_);
    const auto found = owner_.watched_.find(id_);
    return found != owner_.watched_.end() && found->second.expired;
}

void CallDeadlines::cap(Clock::time_point latest) {
    {
        const std::lock_guard lock(mutex_);
        // The cap only moves earlier; a later value passed afterwards changes nothing.
        latest_ = std::min(latest_, latest);
    }
    changed_.notify_all();
}

CallDeadlines::Clock::time_point CallDeadlines::capped(Clock::time_point deadline) const {
    const std::lock_guard lock(mutex_);
    return std::min(deadline, latest_);
}

void CallDeadlines::run() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        const auto now = Clock::now();
        auto next = Clock::time_point::max();
        for (auto& [id, watched] : watched_) {
            const auto deadline = std::min(watched.deadline, latest_);
            if (watched.expired) continue;
            if (deadline <= now) {
                // The descriptor stays open (its owner closes it), so it cannot be reused under us.
                ::shutdown(watched.socket, SHUT_RDWR);
                watched.expired = true;
            } else {
                next = std::min(next, deadline);
            }
        }
        if (next == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, next);
        }
    }
}
