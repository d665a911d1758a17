#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

// The process-wide generator, seeded from the system's entropy source on first use.
std::mt19937& random_engine();

template <typename T>
const T& random_choice(const std::vector<T>& items) {
    std::uniform_int_distribution<std::size_t> pick(0, items.size() - 1);
    return items[pick(random_engine())];
}

template <typename T>
void random_shuffle(std::vector<T>& items) {
    std::shuffle(items.begin(), items.end(), random_engine());
}
