/*
 * Checks a queue of repeating callbacks against a clock that the tests move by hand. Each test
 * registers callbacks, advances the clock and calls run_due, then looks at what ran. A timer stays
 * registered only while its handle lives, so handles are kept in named variables even where
 * nothing reads them.
 */
#include "platform/window/timer_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/clock.h"

namespace {

constexpr double TICK = 1.0 / 60.0;

struct TimerQueueTest : testing::Test {
    // Declared before the queue, which is built from it; members are initialised in the order of
    // their declaration.
    ManualClock clock;
    TimerQueue queue{clock};
};

TEST_F(TimerQueueTest, RunsEachTimerOncePerIntervalAndPassesElapsedTime) {
    std::vector<double> elapsed;
    auto handle = queue.schedule_interval(TICK, [&](double dt) { elapsed.push_back(dt); });

    EXPECT_EQ(queue.run_due(), 0) << "nothing is due before the first interval";
    for (int i = 0; i < 3; ++i) {
        clock.advance(TICK);
        queue.run_due();
    }
    ASSERT_EQ(elapsed.size(), 3u);
    // The tolerance absorbs the rounding that comes from adding up sixtieths of a second.
    for (double dt : elapsed) EXPECT_NEAR(dt, TICK, 1e-9);
}

TEST_F(TimerQueueTest, DroppingTheHandleUnschedules) {
    int calls = 0;
    {
        auto handle = queue.schedule_interval(TICK, [&](double) { ++calls; });
        EXPECT_TRUE(handle.active());
    }
    clock.advance(TICK);
    queue.run_due();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(TimerQueueTest, ACallbackMayDropAnotherTimerDueInTheSamePass) {
    int second_calls = 0;
    TimerHandle second;
    // Both timers are due in this pass, and the first to be registered runs first. It drops the
    // second, so the queue must notice the removal in mid-pass instead of working through
    // everything it found due at the start.
    auto first = queue.schedule_interval(TICK, [&](double) { second = TimerHandle(); });
    second = queue.schedule_interval(TICK, [&](double) { ++second_calls; });

    clock.advance(TICK);
    queue.run_due();
    EXPECT_EQ(second_calls, 0);
}

TEST_F(TimerQueueTest, ACallbackMayDropItsOwnTimer) {
    int calls = 0;
    // Declared apart from its assignment so that the callback can capture it by reference and
    // clear it.
    TimerHandle self;
    self = queue.schedule_interval(TICK, [&](double) {
        ++calls;
        self = TimerHandle();
    });
    clock.advance(TICK);
    queue.run_due();
    clock.advance(TICK);
    queue.run_due();
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerQueueTest, AfterAStallATimerRunsOnceAndThenKeepsItsPace) {
    int calls = 0;
    auto handle = queue.schedule_interval(TICK, [&](double) { ++calls; });
    // Ten intervals pass but only one call is made; one more interval then brings exactly the
    // second call.
    clock.advance(10 * TICK);
    queue.run_due();
    EXPECT_EQ(calls, 1) << "missed intervals are skipped, not replayed in a burst";
    clock.advance(TICK);
    queue.run_due();
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerQueueTest, TimersRegisteredFirstRunFirstWhenDueTogether) {
    std::vector<int> order;
    auto a = queue.schedule_interval(TICK, [&](double) { order.push_back(1); });
    auto b = queue.schedule_interval(TICK, [&](double) { order.push_back(2); });
    clock.advance(TICK);
    queue.run_due();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_TRUE(queue.next_deadline().has_value());
    // The deadline is a time on the clock, not a remaining wait: the pass ran at TICK, so the next
    // one falls at 2 * TICK.
    EXPECT_NEAR(*queue.next_deadline(), 2 * TICK, 1e-9);
}

TEST_F(TimerQueueTest, MovedHandleKeepsTheTimer) {
    int calls = 0;
    auto original = queue.schedule_interval(TICK, [&](double) { ++calls; });
    TimerHandle moved = std::move(original);
    // Ownership goes over whole. The emptied handle no longer counts as active, and the timer
    // still runs through the new one.
    EXPECT_FALSE(original.active());
    EXPECT_TRUE(moved.active());
    clock.advance(TICK);
    queue.run_due();
    EXPECT_EQ(calls, 1);
}

}  // namespace
