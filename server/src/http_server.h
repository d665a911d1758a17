#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// How much the connections may hold at once. The worst case, every connection at its caps, is
// max_connections × (8 KiB + 32 KiB) + body_budget_bytes: with these, about 190 MiB, which with
// the rest of the process fits the unit's MemoryMax of 256 MiB (docs/hosting.md, Slow and hostile clients).
struct HttpLimits {
    std::size_t max_connections = 4096;
    // Per client address (an IPv6 client per /64); trusted proxies are not counted.
    std::size_t max_connections_per_client = 256;
    // Bodies being received, counted at the length their heads declare (chunked: the largest allowed).
    std::size_t body_budget_bytes = std::size_t{32} << 20;
};

// One request as answered, for logs and metrics.
struct AnsweredRequest {
    std::string_view route;   // the route's path as added, or "other": never what the client wrote
    std::string_view route_method;  // the route's method as added (HEAD is GET's), or "other"
    std::string_view method;  // as the client wrote them ("-" when unreadable)
    std::string_view target;
    std::string_view client;
    int status = 0;
    std::size_t body_bytes = 0;      // sent: none for HEAD
    std::chrono::microseconds took;  // from the request's first byte to its answer
};

// What the connection loop tells its owner. Calls come from any of the loop's threads, several
// at once, and must not block them.
class HttpObserver {
public:
    virtual ~HttpObserver() = default;
    virtual void connection_opened() {}
    virtual void connection_closed() {}
    virtual void request_answered(const AnsweredRequest& /*answered*/) {}
};

// HTTP/1.1 on Boost.Beast: a few threads (one per core) run every connection's loop (read a
// request within its caps and deadlines, answer it, read the next). Each thread has an event
// loop of its own and each connection stays on one of them, as nginx's workers do: no thread
// wakes another or takes a lock to answer a request. A connection goes to the loop of the CPU it
// came in on, within an even share (loop_choice.h). Only handlers that may block go to the
// worker pool. So a slow or silent client
// costs a socket and a few KB, never a worker, and every reply is exactly what the handler made
// (no Range, no compression, no files).
class HttpServer {
public:
    HttpServer(HttpRoutes routes, std::size_t workers, std::size_t max_body_bytes, HttpDeadlines deadlines = {});
    // `clients` tells whose request it is behind trusted proxies; `observer`, when given, must
    // outlive the server. `io_threads` run the connections; 0 for one per core.
    HttpServer(HttpRoutes routes, std::size_t workers, std::size_t max_body_bytes, HttpDeadlines deadlines,
               ClientAddress clients, HttpObserver* observer, std::size_t io_threads = 0, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; port 0 takes a free one. Returns the bound port.
    std::optional<int> bind(const std::string& host, int port);
    // Answers requests until stop(), on the I/O threads (the calling one among them), and joins
    // them. False when there is no listener.
    bool serve();
    // From any thread, before or during serve(): stops accepting (after taking the connections
    // already waiting), answers every request received or arriving within the grace period,
    // then makes serve() return.
    void stop();

private:
    class Session;
    friend class Session;
    using Clock = std::chrono::steady_clock;
    // A client's socket, served on one of the loops.
    using LoopSocket =
        boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

    // These run on strand_.
    void accept();
    void on_acceptable(boost::system::error_code error);
    boost::system::error_code take_connection();
    // The loop for an accepted connection's socket (loop_choice.h).
    std::size_t loop_for(int fd) const;
    void start_session(LoopSocket socket, std::size_t loop, std::string client_key);
    void begin_stop();
    void end_grace();
    // From any thread.
    void forget(Session* session, std::size_t loop, const std::string& client_key);
    // The key a connection from this socket counts under, "" when it is not counted (a trusted
    // proxy); nullopt when that client has all the connections it may have.
    std::optional<std::string> admit_client(int fd);
    std::vector<std::shared_ptr<Session>> open_sessions();
    // A deadline no later than the end of the grace period once stopping.
    Clock::time_point capped(Clock::time_point deadline) const;

    HttpRoutes routes_;
    ClientAddress clients_;
    HttpObserver* observer_;
    std::size_t max_body_bytes_;
    HttpDeadlines deadlines_;
    HttpLimits limits_;
    std::size_t max_connections_;
    std::atomic<std::size_t> body_bytes_ = 0;  // of the body budget, taken by connections
    std::size_t worker_count_;
    std::size_t io_threads_;

    // Set once, before stopping_ turns true; read only after seeing it true.
    Clock::time_point stop_deadline_;
    std::atomic<bool> stopping_ = false;
    bool accepting_ = false;  // on strand_

    // Before the I/O objects: sessions still queued in a loop leave this map when it is destroyed.
    // Sessions end on their own loops' threads, so the map has a lock of its own.
    std::mutex sessions_mutex_;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions_;
    std::unordered_map<std::string, std::size_t> per_client_;  // open connections by counting key
    std::size_t trim_at_ = 0;  // open connections below which freed memory goes back to the system; 0: none
    bool accept_paused_ = false;  // at the connection cap: forget() takes accepting up again
    bool closing_ = false;        // the server is being destroyed: nothing more is posted
    // Open connections on each loop; taken on strand_, given back from any thread.
    std::vector<std::atomic<std::size_t>> loop_load_;

    // One event loop per I/O thread, each run by one thread only; loop_for() deals connections to them.
    std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
    // Keep the loops running until stop(), also those without a connection yet.
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keep_running_;
    // The listener, its timers and the stop's bookkeeping, on the first loop.
    boost::asio::strand<boost::asio::io_context::executor_type> strand_;
    boost::asio::ip::tcp::acceptor acceptor_{strand_};
    boost::asio::ip::tcp listen_protocol_ = boost::asio::ip::tcp::v4();
    boost::asio::steady_timer retry_accept_{strand_};
    boost::asio::steady_timer grace_timer_{strand_};

    // Last, so it is joined first: its tasks report back through the members above.
    std::unique_ptr<WorkerPool> workers_;
};
