#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Which event loop serves a new connection. The loop of the CPU its packets came in on (on
// loopback: where its client ran; over a network: the CPU of its receive queue), so a request
// wakes no thread on another CPU and a client and its loop can share one; but never a loop that
// would then carry more than its even share plus LOOP_SLACK connections: then the least busy
// one. `loads` holds each loop's open connections; `cpu` is nullopt when the kernel does not say.
std::size_t choose_loop(const std::vector<std::size_t>& loads, std::optional<std::size_t> cpu);

inline constexpr std::size_t LOOP_SLACK = 2;
