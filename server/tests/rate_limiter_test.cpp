#include "rate_limiter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Clock = RateLimiter::Clock;

struct Attempt {
    const char* client;
    Clock::duration at;  // since the first attempt
    bool allowed;
    std::chrono::seconds retry_after;
};

struct LimitCase {
    const char* name;
    unsigned per_minute;
    std::vector<Attempt> attempts;
};

}  // namespace

// At 30 a minute a token comes back every 2 s and a client may hold 3.
TEST(RateLimiter, BurstRefillAndClientsApart) {
    const std::vector<LimitCase> cases{
        {"a burst, then refused until a token is back",
         30,
         {{"a", 0s, true, 0s}, {"a", 0s, true, 0s}, {"a", 0s, true, 0s}, {"a", 0s, false, 2s},
          {"a", 1500ms, false, 1s}, {"a", 2s, true, 0s}, {"a", 2s, false, 2s}}},
        {"refill never beyond the burst",
         30,
         {{"a", 0s, true, 0s}, {"a", 10min, true, 0s}, {"a", 10min, true, 0s}, {"a", 10min, true, 0s},
          {"a", 10min, false, 2s}}},
        {"each client has its own bucket",
         30,
         {{"a", 0s, true, 0s}, {"a", 0s, true, 0s}, {"a", 0s, true, 0s}, {"b", 0s, true, 0s}, {"a", 0s, false, 2s},
          {"b", 0s, true, 0s}, {"b", 0s, true, 0s}, {"b", 0s, false, 2s}}},
        {"a slow rate waits whole seconds, rounded up",
         1,
         {{"a", 0s, true, 0s}, {"a", 0s, false, 60s}, {"a", 59500ms, false, 1s}, {"a", 61s, true, 0s}}},
        {"a steady client at the rate is never refused",
         30,
         {{"a", 0s, true, 0s}, {"a", 2s, true, 0s}, {"a", 4s, true, 0s}, {"a", 6s, true, 0s}, {"a", 8s, true, 0s}}},
        {"0 is no limit", 0, {{"a", 0s, true, 0s}, {"a", 0s, true, 0s}, {"a", 0s, true, 0s}, {"a", 0s, true, 0s}}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RateLimiter limiter(c.per_minute);
        const Clock::time_point start{};
        for (std::size_t i = 0; i < c.attempts.size(); ++i) {
            const Attempt& attempt = c.attempts[i];
            EXPECT_EQ(limiter.admit(attempt.client, start + attempt.at),
                      (RateLimiter::Decision{attempt.allowed, attempt.retry_after}))
                << "attempt " << i;
        }
    }
}

TEST(RateLimiter, BurstIsATenthOfAMinuteAtLeastOne) {
    for (const auto& [per_minute, burst] : std::vector<std::pair<unsigned, unsigned>>{{1, 1}, {30, 3}, {600, 60}}) {
        EXPECT_EQ(RateLimiter(per_minute).burst(), burst) << per_minute;
    }
}

// Many clients passing once each: the table forgets those whose buckets are full again, and a
// client still waiting for tokens is not let off by the sweep.
TEST(RateLimiter, ForgetsIdleClientsButNotWaitingOnes) {
    RateLimiter limiter(600);  // 10 tokens a second, 60 at once; the table is swept from 10,000 clients
    const Clock::time_point start{};
    for (unsigned i = 0; i < limiter.burst(); ++i) ASSERT_TRUE(limiter.admit("waiting", start).allowed);
    for (int i = 0; i < 9'999; ++i) limiter.admit("c" + std::to_string(i), start);
    EXPECT_EQ(limiter.tracked_clients(), 10'000u);
    // A second later the passers-by are full again; the one that drained its bucket got 10 back.
    limiter.admit("late", start + 1s);
    EXPECT_EQ(limiter.tracked_clients(), 2u);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.admit("waiting", start + 1s).allowed) << i;
    EXPECT_FALSE(limiter.admit("waiting", start + 1s).allowed);
}
