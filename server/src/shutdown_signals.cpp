/*
 * Blocks the stop signals in the constructing thread, then has one waiter thread collect them with
 * sigwait and call back at most once; the destructor wakes and joins that thread.
 */
#include "shutdown_signals.h"

#include <pthread.h>

ShutdownSignals::ShutdownSignals(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    waiter_ = std::thread([this] { wait(); });
}

ShutdownSignals::~ShutdownSignals() {
    // Wake the waiter if no signal came; it then leaves without calling back.
    closing_ = true;
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
}

void ShutdownSignals::wait() {
    // Starting as SIGHUP lets the loop make its first wait.
    int received = SIGHUP;
    while (received == SIGHUP && !closing_) sigwait(&signals_, &received);
    if (!closing_) on_signal_();
}
