#pragma once

// The lives left.
class LifeCount {
public:
    explicit LifeCount(int counter = 3) : counter(counter) {}

    void add() { ++counter; }
    // Throws std::runtime_error("You run out of lives!") once the counter drops below 0;
    // the counter keeps the lowered value.
    void remove();

    int counter;
};
