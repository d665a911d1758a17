/*
 * Reads a clock that never steps backwards; only differences between readings mean anything.
 */
#include "platform/window/clock.h"

#include <chrono>

double SteadyClock::now() const {
    using seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
