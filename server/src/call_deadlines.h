#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

// Bounds blocking calls on sockets whose peer may stop answering without closing (a database
// stopped or cut off: the kernel still acknowledges, so TCP timeouts never fire). A call
// registers its socket and deadline; past the deadline a thread of its own shuts the socket
// down, and the blocked call returns with an error. Never closes a descriptor: its owner does,
// after the watch has ended.
class CallDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    CallDeadlines();
    ~CallDeadlines();
    CallDeadlines(const CallDeadlines&) = delete;
    CallDeadlines& operator=(const CallDeadlines&) = delete;

    // Watches `socket` until destroyed; destroy it before the socket can be closed.
    class Watch {
    public:
        Watch(CallDeadlines& owner, int socket, Clock::time_point deadline);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        // True when the deadline cut the call short.
        bool expired() const;

    private:
        CallDeadlines& owner_;
        std::uint64_t id_;
    };

    // From now on no call runs past `latest` (the service is stopping).
    void cap(Clock::time_point latest);
    // `deadline`, or earlier once capped.
    Clock::time_point capped(Clock::time_point deadline) const;

private:
    struct Watched {
        int socket;
        Clock::time_point deadline;
        bool expired = false;
    };

    void run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Watched> watched_;
    std::uint64_t next_id_ = 0;
    Clock::time_point latest_ = Clock::time_point::max();
    bool closing_ = false;
    std::thread thread_;
};
