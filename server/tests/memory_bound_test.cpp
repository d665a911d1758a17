// The real service's memory while many clients send all but the end of the largest body and
// stall: it holds no more than its budget for bodies and connections, and gives it back once
// they leave.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "scores_process.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

// Resident memory of a process, in KiB.
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

TEST(MemoryBound, StalledLargeBodiesStayWithinTheBudgetAndAreGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator keeps what is freed: the bound is for the optimised build";
#endif
    // Six clients of 250 connections each, under the per-client cap of 256.
    constexpr int CLIENTS = 6;
    constexpr int PER_CLIENT = 250;
    constexpr std::size_t DECLARED = 131072;
    constexpr std::size_t SENT = 130000;
    // The service's own budget (http_server.h): bodies, then each connection's buffers.
    constexpr long BODY_BUDGET_KIB = 32 * 1024;
    constexpr long CONNECTION_KIB = 40;
    constexpr long SLACK_KIB = 24 * 1024;

    TempDir dir;
    ScoresProcess service({"--host", "127.0.0.1", "--port", "0", "--db", (dir / "scores.db").string(), "--quiet"});
    ASSERT_GT(service.port(), 0) << service.output();
    const long before = resident_kib(service.pid());

    const std::string head = "POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n"
                             "Content-Length: " + std::to_string(DECLARED) + "\r\n\r\n";
    const std::string body(SENT, ' ');
    long peak = 0;
    {
        std::vector<std::unique_ptr<RawConnection>> stalled;
        for (int client = 0; client < CLIENTS; ++client) {
            const std::string source = "127.0.0." + std::to_string(client + 2);
            for (int i = 0; i < PER_CLIENT; ++i) {
                stalled.push_back(std::make_unique<RawConnection>(service.port(), source));
                ASSERT_TRUE(stalled.back()->connected());
                stalled.back()->send(head + body);
            }
        }
        // Within the 5 s a request may take to arrive: every connection is still held.
        for (int i = 0; i < 10; ++i) {
            peak = std::max(peak, resident_kib(service.pid()));
            std::this_thread::sleep_for(100ms);
        }
    }
    std::this_thread::sleep_for(1500ms);
    const long after = resident_kib(service.pid());
    RecordProperty("rss_before_kib", std::to_string(before));
    RecordProperty("rss_peak_kib", std::to_string(peak));
    RecordProperty("rss_after_kib", std::to_string(after));
    std::cout << "resident memory: " << before << " KiB before, " << peak << " KiB at peak, " << after
              << " KiB after\n";
    EXPECT_LE(peak - before, BODY_BUDGET_KIB + CLIENTS * PER_CLIENT * CONNECTION_KIB + SLACK_KIB);
    EXPECT_LE(after - before, SLACK_KIB) << "the memory was not given back";
}
