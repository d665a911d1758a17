#pragma once

#include <httplib.h>

#include <cstddef>

// How long a client may keep a worker, how many workers there are, how big a body may be.
// Shared with the benchmark's fixed-body server so the two are compared on equal terms.
void apply_connection_limits(httplib::Server& server, std::size_t threads, std::size_t max_body_bytes);
