#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "http_reply.h"
#include "http_request_head.h"
#include "worker_pool.h"

// A whole request as the handlers see it.
struct HttpRequest {
    std::string method;
    std::string path;
    std::string body;
};

struct HttpHandlers {
    // On the event thread as soon as a head is in: a reply that needs neither the body nor a
    // worker (an unknown path, a method not allowed), or nullopt to read the body and go on.
    std::function<std::optional<HttpReply>(const RequestHead&)> screen;
    // On a worker: the reply to a whole request. May block (store calls).
    std::function<HttpReply(const HttpRequest&)> answer;
    // The reply to a request the HTTP layer refused itself (malformed, too large, failed).
    std::function<HttpReply(int status, const std::string& error)> refuse;
};

// How long a client may take. A request must arrive whole within `request` of its first byte
// (or of the connection's start), however it trickles; replies must leave within `write`.
struct HttpDeadlines {
    std::chrono::milliseconds request{5000};
    std::chrono::milliseconds keep_alive_idle{2000};
    std::chrono::milliseconds write{5000};
    // After stop(): requests already under way get this long to arrive and be answered.
    std::chrono::milliseconds stop_grace{5000};
};

// A small HTTP/1.1 server: one thread waits on every connection with epoll, reads heads and
// bodies within their caps and deadlines and writes replies; only whole requests go to the
// worker pool. So a slow or silent client costs a socket and a few KB, never a worker, and
// every reply is exactly what the handlers made (no Range, no compression, no files).
class HttpServer {
public:
    HttpServer(HttpHandlers handlers, std::size_t workers, std::size_t max_body_bytes,
               HttpDeadlines deadlines = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; port 0 takes a free one. Returns the bound port.
    std::optional<int> bind(const std::string& host, int port);
    // Answers requests until stop(). False when there is no listener or waiting failed.
    bool serve();
    // From any thread, before or during serve(): stops accepting (after taking the connections
    // already waiting), answers every request received or arriving within the grace period,
    // then makes serve() return.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Connection;

    void accept_waiting();
    void begin_stop();
    void on_event(std::uint64_t id, std::uint32_t events);
    void on_readable(Connection& connection);
    bool read_available(Connection& connection);
    void advance(Connection& connection);
    void answer(Connection& connection, HttpRequest request);
    void take_answers();
    void respond(Connection& connection, const HttpReply& reply, bool keep_alive);
    void refuse_and_close(Connection& connection, int status, const std::string& error);
    void write_some(Connection& connection);
    void finish_reply(Connection& connection);
    void sweep();
    void watch(Connection& connection, std::uint32_t events);
    void close_connection(std::uint64_t id);
    void pause_accepting(bool paused);
    Clock::time_point capped(Clock::time_point deadline) const;
    bool finished() const;

    HttpHandlers handlers_;
    std::size_t max_body_bytes_;
    std::size_t max_buffered_bytes_;
    HttpDeadlines deadlines_;
    std::size_t max_connections_;
    std::size_t worker_count_;

    int listener_ = -1;
    int epoll_ = -1;
    int wake_ = -1;
    bool accepting_ = true;
    std::atomic<bool> stop_requested_ = false;
    bool stopping_ = false;
    Clock::time_point stop_deadline_;

    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::uint64_t next_id_;
    std::size_t answers_pending_ = 0;

    std::mutex answered_mutex_;
    std::vector<std::pair<std::uint64_t, HttpReply>> answered_;

    // Last, so it is joined first: its tasks report back through the members above.
    std::unique_ptr<WorkerPool> workers_;
};
