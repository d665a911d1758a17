#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

// Starts a helper thread that takes no signals: stop signals belong to the thread that waits
// for them (shutdown_signals.h), even when the helper starts before that one blocks them.
template <typename Function>
std::thread start_signal_free_thread(Function&& function) {
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    struct RestoreMask {
        const sigset_t& mask;
        ~RestoreMask() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};
    return std::thread(std::forward<Function>(function));
}
