#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "rules/game_mode.h"

// The service's counters, read by Prometheus in its text format (version 0.0.4). Safe from
// every thread; recording takes one short lock at most.
class Metrics {
public:
    // Upper bounds of the latency histogram's buckets, in seconds (+Inf follows).
    static constexpr std::array<double, 12> LATENCY_BUCKETS{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                             0.01,   0.025,   0.05,   0.1,   0.5,    2.5};

    explicit Metrics(std::string version) : version_(std::move(version)) {}

    // `route` is one of the service's own paths, or "other", and `method` the route's method
    // (HEAD counts as GET), or "other": never what a client wrote.
    void request_answered(std::string_view route, std::string_view method, int status,
                          std::chrono::microseconds latency);
    void store_failed() { ++store_errors_; }
    void submission_stored(bool verified) { ++(verified ? stored_verified_ : stored_unverified_); }
    // A verified row stored on a board of this mode.
    void board_row_stored(GameMode mode) { ++(mode == GameMode::Hunt ? stored_hunt_ : stored_classic_); }
    void connection_opened() { ++open_connections_; }
    void connection_closed() { --open_connections_; }

    std::string render() const;

    static constexpr const char* CONTENT_TYPE = "text/plain; version=0.0.4; charset=utf-8";

private:
    struct Latency {
        std::array<std::uint64_t, LATENCY_BUCKETS.size()> buckets{};  // not cumulative
        std::uint64_t count = 0;
        std::uint64_t sum_micros = 0;
    };
    struct Route {
        std::map<int, std::uint64_t> requests;  // by status
        Latency latency;
    };

    std::string version_;
    mutable std::mutex mutex_;
    // Looked up by a view of the name: counting a request allocates nothing once its route and status were seen.
    std::map<std::string, std::map<std::string, Route, std::less<>>, std::less<>> routes_;  // by path, then method
    std::atomic<std::uint64_t> store_errors_ = 0;
    std::atomic<std::uint64_t> stored_verified_ = 0;
    std::atomic<std::uint64_t> stored_unverified_ = 0;
    std::atomic<std::uint64_t> stored_classic_ = 0;
    std::atomic<std::uint64_t> stored_hunt_ = 0;
    std::atomic<std::int64_t> open_connections_ = 0;
};
