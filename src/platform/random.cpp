/*
 * Hands every caller the same Mersenne Twister, so each draw advances shared state.
 */
#include "platform/random.h"

std::mt19937& random_engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
