#pragma once

#include <csignal>
#include <atomic>
#include <functional>
#include <thread>

// Waits for SIGINT or SIGTERM on a thread of its own and runs `on_signal` there, so the work
// of stopping never happens inside a signal handler. SIGHUP (a closed terminal, a reload) is
// taken and ignored. Construct it before starting any other thread: it blocks these signals in
// the calling thread, and later threads inherit that.
class ShutdownSignals {
public:
    explicit ShutdownSignals(std::function<void()> on_signal);
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

private:
    void wait();

    sigset_t signals_{};
    std::function<void()> on_signal_;
    std::atomic<bool> closing_ = false;
    std::thread waiter_;
};
