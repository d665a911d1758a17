#pragma once
// What the store fault tests share: timing the health route's answers and keeping account of
// every submission the service acknowledged or refused.
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "score_clients.h"
#include "score_http_server.h"

namespace fault_ledger {

using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;

// The promise is 2 s; a loaded machine (sanitizers, other tests) gets this much more.
constexpr auto HEALTH_WITHIN = 2s + 750ms;
// The game gives up after 3 s.
constexpr auto ANSWER_WITHIN = 3s + 750ms;

inline int health_status(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    client.set_read_timeout(1);
    const auto result = client.Get(HEALTH_PATH);
    return result ? result->status : -1;
}

// How long until health answers `status` (polled every 50 ms); nullopt when it never did in 6 s.
inline std::optional<Clock::duration> health_becomes(int port, int status) {
    const auto start = Clock::now();
    while (Clock::now() - start < 6s) {
        if (health_status(port) == status) return Clock::now() - start;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

// What the test made of the service's answers.
struct Ledger {
    std::set<std::string> acknowledged;
    std::set<std::string> refused;
    int sent = 0;

    // One submission, timed; true when acknowledged.
    bool submit_to(int port, const std::string& prefix) {
        const std::string name = prefix + "-" + std::to_string(sent++);
        auto client = client_for(port);
        const auto start = Clock::now();
        const bool ok = submit(client, name, sent);
        const auto took = Clock::now() - start;
        EXPECT_LT(took, ANSWER_WITHIN) << name << " took "
                                       << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        (ok ? acknowledged : refused).insert(name);
        return ok;
    }
};

}  // namespace fault_ledger
