#include "loop_choice.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(LoopChoice, TakesTheLoopOfTheIncomingCpuWithinItsShare) {
    struct Case {
        const char* what;
        std::vector<std::size_t> loads;
        std::optional<std::size_t> cpu;
        std::size_t loop;
    };
    const Case cases[] = {
        {"one loop", {7}, 3, 0},
        {"no loops known yet", {}, 1, 0},
        {"its CPU's loop", {0, 0}, 1, 1},
        {"more CPUs than loops", {0, 0}, 3, 1},
        {"CPU unknown: least busy", {3, 1}, std::nullopt, 1},
        {"ahead, within the slack", {4, 0}, 0, 0},
        {"past the slack: least busy", {5, 0}, 0, 1},
        {"least busy of three", {9, 2, 1}, 0, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_loop(c.loads, c.cpu), c.loop) << c.what;
}

// One client thread per CPU, each opening its connections in a burst: each burst stays on its
// CPU's loop. Everything from one CPU (one receive queue) is still spread over every loop.
TEST(LoopChoice, KeepsBurstsTogetherAndSpreadsOneCpusConnections) {
    const auto deal = [](std::size_t loops, const std::vector<std::size_t>& cpus) {
        std::vector<std::size_t> loads(loops, 0);
        std::vector<std::size_t> chosen;
        for (const std::size_t cpu : cpus) {
            chosen.push_back(choose_loop(loads, cpu));
            ++loads[chosen.back()];
        }
        return std::make_pair(chosen, loads);
    };
    const auto [bursts, burst_loads] = deal(2, {0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_EQ(bursts, (std::vector<std::size_t>{0, 0, 0, 0, 1, 1, 1, 1}));

    const auto [one_cpu, one_cpu_loads] = deal(4, std::vector<std::size_t>(1000, 2));
    const auto [fewest, most] = std::minmax_element(one_cpu_loads.begin(), one_cpu_loads.end());
    EXPECT_LE(*most - *fewest, LOOP_SLACK + 1);
}
