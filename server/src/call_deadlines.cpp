#include "call_deadlines.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>

CallDeadlines::CallDeadlines() {
    // Signals are for the thread that waits for them (shutdown_signals.h), never this one.
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

CallDeadlines::~CallDeadlines() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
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
