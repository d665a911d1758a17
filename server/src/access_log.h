#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

// One answered request, as the access log records it; the texts it views outlive the call.
struct AccessEntry {
    std::chrono::system_clock::time_point time;
    std::string_view client;
    std::string_view method;
    std::string_view target;
    int status = 0;
    std::size_t bytes = 0;  // of the body sent
    std::chrono::microseconds duration{0};
};

// One line, fields split by single spaces:
//   2026-12-17T11:44:00.123Z 203.0.113.9 GET /nomnik/ 200 1834 412us
// The time is UTC. What the client wrote (method, target) has every space, control and
// non-ASCII byte percent-encoded, so no request can split a line or forge a field.
std::string format_access_line(const AccessEntry& entry);
