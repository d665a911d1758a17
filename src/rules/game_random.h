#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The one generator of a game (SplitMix64). Every draw is defined here, bit for bit, so a
// seed gives the same game with any compiler and standard library; std distributions and
// std::shuffle are not, and are never used for the rules.
class GameRandom {
public:
    explicit GameRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // Uniform in [0, bound); bound must be above 0. Rejection keeps it unbiased.
    std::uint64_t below(std::uint64_t bound);

    // Fisher-Yates from the back.
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }

    template <typename T>
    const T& choice(const std::vector<T>& items) {
        return items[below(items.size())];
    }

private:
    std::uint64_t state_;
};

// A fresh seed from the system's entropy, so every game differs.
std::uint64_t entropy_seed();
