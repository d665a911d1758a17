#include "rate_limiter.h"

#include "client_address.h"

#include <algorithm>
#include <cmath>

namespace {

// Above this many clients in the table, idle ones are dropped; the table then grows only with
// the clients active in the last burst's refill time.
constexpr std::size_t SWEEP_ABOVE = 10'000;

}  // namespace

RateLimiter::RateLimiter(unsigned per_minute)
    : per_minute_(per_minute),
      burst_(std::max(1u, per_minute / 10)),
      tokens_per_second_(per_minute / 60.0),
      sweep_at_(SWEEP_ABOVE) {}

RateLimiter::Decision RateLimiter::admit(const std::string& client, Clock::time_point now) {
    if (per_minute_ == 0) return {true, std::chrono::seconds(0)};
    const std::lock_guard lock(mutex_);
    if (buckets_.size() >= sweep_at_) forget_idle(now);
    // One bucket per client however its address is written (an IPv6 client per /64).
    const auto [found, added] = buckets_.try_emplace(counting_key(client), Bucket{static_cast<double>(burst_), now});
    Bucket& bucket = found->second;
    if (!added && now > bucket.updated) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min<double>(burst_, bucket.tokens + elapsed * tokens_per_second_);
        bucket.updated = now;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return {true, std::chrono::seconds(0)};
    }
    const double wait = (1.0 - bucket.tokens) / tokens_per_second_;
    return {false, std::chrono::seconds(std::max<long long>(1, static_cast<long long>(std::ceil(wait))))};
}

std::size_t RateLimiter::tracked_clients() {
    const std::lock_guard lock(mutex_);
    return buckets_.size();
}

void RateLimiter::forget_idle(Clock::time_point now) {
    std::erase_if(buckets_, [this, now](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
        return entry.second.tokens + elapsed * tokens_per_second_ >= burst_;
    });
    // Sweep again only once the table has doubled, so a busy table is not swept on every call.
    sweep_at_ = std::max(SWEEP_ABOVE, buckets_.size() * 2);
}
