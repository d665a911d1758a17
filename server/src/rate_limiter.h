#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// Submissions per client: a token bucket per client address. A client may send a small burst at
// once, then one submission each time a token comes back. Safe from several threads.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    struct Decision {
        bool allowed;
        std::chrono::seconds retry_after;  // when refused: until the next token, at least 1 s

        bool operator==(const Decision&) const = default;
    };

    // `per_minute` tokens come back each minute; 0 lets everything through. The burst is a
    // tenth of a minute's worth (30 a minute: 3 at once), at least 1.
    explicit RateLimiter(unsigned per_minute);

    Decision admit(const std::string& client, Clock::time_point now);

    unsigned burst() const { return burst_; }
    std::size_t tracked_clients();

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };

    // Drops buckets that have filled up again: they are the same as no bucket.
    void forget_idle(Clock::time_point now);

    unsigned per_minute_;
    unsigned burst_;
    double tokens_per_second_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t sweep_at_;
};
