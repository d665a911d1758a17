#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <functional>
#include <thread>

// Waits for SIGINT or SIGTERM with Asio's signal_set, on a thread of its own, and runs
// `on_signal` there once, so the work of stopping never happens inside a signal handler. SIGHUP
// (a closed terminal, a reload) is taken and ignored. Construct it before starting any other
// thread: it blocks these signals in the calling thread, and later threads inherit that, so no
// other thread's system call is cut short by one.
class ShutdownSignals {
public:
    explicit ShutdownSignals(std::function<void()> on_signal);
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

private:
    void wait();

    std::function<void()> on_signal_;
    boost::asio::io_context context_{1};
    boost::asio::signal_set signals_{context_, SIGINT, SIGTERM, SIGHUP};
    std::thread waiter_;
};
