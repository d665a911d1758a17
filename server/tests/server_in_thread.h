#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

#include "score_http_server.h"

// The HTTP layer on an ephemeral port of 127.0.0.1, serving in a thread over the store given.
class ServerInThread {
public:
    ServerInThread(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines = {},
                   ServiceSettings settings = {})
        : server_(store, limit, threads, deadlines, std::move(settings)), port_(server_.bind("127.0.0.1", 0).value_or(-1)) {
        thread_ = std::thread([this] { server_.serve(); });
    }
    ~ServerInThread() { stop(); }

    // Stops the server; returns how long serve() took to return.
    std::chrono::milliseconds stop() {
        if (!thread_.joinable()) return {};
        const auto start = std::chrono::steady_clock::now();
        server_.stop();
        thread_.join();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }

    int port() const { return port_; }
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        return client;
    }

private:
    ScoreHttpServer server_;
    int port_;
    std::thread thread_;
};
