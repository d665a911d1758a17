/*
 * Takes a life; at 0 the counter becomes -1 and it throws.
 */
#include "rules/life_count.h"

#include <stdexcept>

void LifeCount::remove() {
    --counter;
    if (counter < 0) throw std::runtime_error("You run out of lives!");
}
