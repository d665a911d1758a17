// The bounds on replay checks: a queue of its own, and simulated ticks per client and minute.
#include "replay_checks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;

TEST(TickBudget, AClientGetsItsBurstThenWaitsForTicksToComeBackAndOthersAreApart) {
    TickBudget budget(3600, 10000);
    const auto start = TickBudget::Clock::now();
    EXPECT_EQ(budget.take("a", 6000, start), 0);
    EXPECT_EQ(budget.take("a", 4000, start), 0);
    // 60 ticks come back each second: 600 more take ten seconds.
    EXPECT_EQ(budget.take("a", 600, start), 10);
    EXPECT_EQ(budget.take("b", 10000, start), 0);
    EXPECT_EQ(budget.take("a", 600, start + 10s), 0);
    // A game longer than the bucket is measured as a full bucket: it can always be checked.
    EXPECT_EQ(budget.take("c", 50000, start), 0);
    EXPECT_EQ(TickBudget(0, 0).take("a", 1'000'000, start), 0);
}

TEST(CheckQueue, RunsSoManyAtOnceQueuesSoManyMoreAndTurnsTheRestAway) {
    CheckQueue queue(1, 1);
    std::promise<void> release;
    std::atomic<bool> running = false;
    std::thread first([&] {
        const CheckQueue::Place place(queue);
        EXPECT_TRUE(place);
        running = true;
        release.get_future().wait();
    });
    while (!running) std::this_thread::yield();
    std::atomic<bool> second_ran = false;
    std::thread second([&] {
        const CheckQueue::Place place(queue);
        EXPECT_TRUE(place);
        second_ran = true;
    });
    while (queue.waiting() == 0) std::this_thread::yield();
    EXPECT_FALSE(CheckQueue::Place(queue));
    EXPECT_FALSE(second_ran);
    release.set_value();
    first.join();
    second.join();
    EXPECT_TRUE(second_ran);
    EXPECT_TRUE(CheckQueue::Place(queue));
}
