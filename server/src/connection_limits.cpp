#include "connection_limits.h"

namespace {

// A client that stalls mid-request or lingers between requests gives its worker back this soon.
constexpr time_t READ_TIMEOUT_SECONDS = 3;
constexpr time_t WRITE_TIMEOUT_SECONDS = 3;
constexpr time_t KEEP_ALIVE_TIMEOUT_SECONDS = 2;
constexpr std::size_t KEEP_ALIVE_MAX_REQUESTS = 100;

}  // namespace

void apply_connection_limits(httplib::Server& server, std::size_t threads, std::size_t max_body_bytes) {
    // Connections beyond `threads` wait in the queue until a worker is free.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_read_timeout(READ_TIMEOUT_SECONDS);
    server.set_write_timeout(WRITE_TIMEOUT_SECONDS);
    server.set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT_SECONDS);
    server.set_keep_alive_max_count(KEEP_ALIVE_MAX_REQUESTS);
    server.set_payload_max_length(max_body_bytes);
    // Replies are small; don't let Nagle hold them back.
    server.set_tcp_nodelay(true);
}
