#include "shutdown_signals.h"

#include <pthread.h>

#include <csignal>

namespace {

sigset_t stop_signals() {
    sigset_t signals{};
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    wait();
    waiter_ = std::thread([this, signals] {
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        context_.run();
    });
}

ShutdownSignals::~ShutdownSignals() {
    // Ends the wait if no signal came; the waiter then leaves without calling back.
    context_.stop();
    waiter_.join();
}

void ShutdownSignals::wait() {
    signals_.async_wait([this](const boost::system::error_code& error, int received) {
        if (error) return;
        if (received == SIGHUP) return wait();
        on_signal_();
    });
}
