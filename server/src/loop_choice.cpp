/*
 * Weighs the local loop's load against a rounded-up even share, and otherwise takes the first
 * least-loaded loop.
 */
#include "loop_choice.h"

#include <algorithm>
#include <numeric>

std::size_t choose_loop(const std::vector<std::size_t>& loads, std::optional<std::size_t> cpu) {
    if (loads.size() <= 1) return 0;
    const auto least = static_cast<std::size_t>(std::min_element(loads.begin(), loads.end()) - loads.begin());
    if (!cpu) return least;
    const std::size_t local = *cpu % loads.size();
    const std::size_t open = std::accumulate(loads.begin(), loads.end(), std::size_t{0}) + 1;
    // Loads {5, 1, 0} give open 7, share 3: local 0 would hold 6 > 5, so loop 2.
    const std::size_t even_share = (open + loads.size() - 1) / loads.size();
    return loads[local] + 1 <= even_share + LOOP_SLACK ? local : least;
}
