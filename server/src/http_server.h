#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "client_address.h"
#include "http_routes.h"
#include "worker_pool.h"

// How long a client may take. A request must arrive whole within `request` of its first byte
// (or of the connection's start), however it trickles; replies must leave within `write`.
struct HttpDeadlines {
    std::chrono::milliseconds request{5000};
    std::chrono::milliseconds keep_alive_idle{2000};
    std::chrono::milliseconds write{5000};
    // After stop(): requests already under way get this long to arrive and be answered.
    std::chrono::milliseconds stop_grace{5000};
};

// One request as answered, for logs and metrics.
struct AnsweredRequest {
    std::string_view route;   // the route's path as added, or "other": never what the client wrote
    std::string_view method;  // as the client wrote them ("-" when unreadable)
    std::string_view target;
    std::string_view client;
    int status = 0;
    std::size_t body_bytes = 0;      // sent: none for HEAD
    std::chrono::microseconds took;  // from the request's first byte to its answer
};

// What the connection loop tells its owner. Calls come from the loop's one thread and must
// not block it.
class HttpObserver {
public:
    virtual ~HttpObserver() = default;
    virtual void connection_opened() {}
    virtual void connection_closed() {}
    virtual void request_answered(const AnsweredRequest& /*answered*/) {}
};

// HTTP/1.1 on Boost.Beast: one thread runs every connection's loop (read a request within its
// caps and deadlines, answer it, read the next); only handlers that may block go to the worker
// pool. So a slow or silent client costs a socket and a few KB, never a worker, and every reply
// is exactly what the handler made (no Range, no compression, no files).
class HttpServer {
public:
    HttpServer(HttpRoutes routes, std::size_t workers, std::size_t max_body_bytes, HttpDeadlines deadlines = {});
    // `clients` tells whose request it is behind trusted proxies; `observer`, when given, must
    // outlive the server.
    HttpServer(HttpRoutes routes, std::size_t workers, std::size_t max_body_bytes, HttpDeadlines deadlines,
               ClientAddress clients, HttpObserver* observer);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; port 0 takes a free one. Returns the bound port.
    std::optional<int> bind(const std::string& host, int port);
    // Answers requests until stop(). False when there is no listener.
    bool serve();
    // From any thread, before or during serve(): stops accepting (after taking the connections
    // already waiting), answers every request received or arriving within the grace period,
    // then makes serve() return.
    void stop();

private:
    class Session;
    friend class Session;
    using Clock = std::chrono::steady_clock;

    void accept();
    void on_accept(boost::system::error_code error, boost::asio::ip::tcp::socket socket);
    void start_session(boost::asio::ip::tcp::socket socket);
    void begin_stop();
    void end_grace();
    void forget(Session* session);
    // A deadline no later than the end of the grace period once stopping.
    Clock::time_point capped(Clock::time_point deadline) const;

    HttpRoutes routes_;
    ClientAddress clients_;
    HttpObserver* observer_;
    std::size_t max_body_bytes_;
    HttpDeadlines deadlines_;
    std::size_t max_connections_;
    std::size_t worker_count_;

    // Before the I/O objects: sessions still queued in io_ leave this set when it is destroyed.
    bool accepting_ = false;
    bool stopping_ = false;
    Clock::time_point stop_deadline_;
    std::unordered_set<Session*> sessions_;

    boost::asio::io_context io_{1};
    boost::asio::ip::tcp::acceptor acceptor_{io_};
    boost::asio::steady_timer retry_accept_{io_};
    boost::asio::steady_timer grace_timer_{io_};

    // Last, so it is joined first: its tasks report back through the members above.
    std::unique_ptr<WorkerPool> workers_;
};
