#include "http_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "http_chunked_body.h"

namespace {

constexpr std::uint64_t LISTENER_ID = 0;
constexpr std::uint64_t WAKE_ID = 1;
constexpr std::uint64_t FIRST_CONNECTION_ID = 2;

// The kernel caps this at net.core.somaxconn: a burst of connections waits there, not in SYN retries.
constexpr int LISTEN_BACKLOG = 65535;
constexpr int EVENTS_PER_WAIT = 256;
constexpr std::size_t READ_CHUNK_BYTES = 16384;
constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(100);
// After a reply that ends the connection, unread bytes are drained this long, so the close
// does not reset the connection and take the reply with it.
constexpr auto LINGER = std::chrono::milliseconds(1000);
// File descriptors kept free for the store, logs and the listener.
constexpr rlim_t RESERVED_DESCRIPTORS = 64;
constexpr const char* CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

std::size_t connection_cap() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
    return static_cast<std::size_t>(std::max<rlim_t>(limit.rlim_cur, 2 * RESERVED_DESCRIPTORS) - RESERVED_DESCRIPTORS);
}

}  // namespace

struct HttpServer::Connection {
    enum class State { reading, answering, writing, draining };

    int fd = -1;
    std::uint64_t id = 0;
    State state = State::reading;
    Clock::time_point deadline;
    std::uint32_t watched = 0;
    std::string in;
    std::optional<RequestHead> head;
    std::size_t head_bytes = 0;
    bool continue_sent = false;
    bool peer_closed = false;
    std::string out;
    std::size_t sent = 0;
    bool close_after_reply = false;
};

HttpServer::HttpServer(HttpHandlers handlers, std::size_t workers, std::size_t max_body_bytes, HttpDeadlines deadlines)
    : handlers_(std::move(handlers)),
      max_body_bytes_(max_body_bytes),
      // A head, a chunked body with its framing, and the start of a pipelined request.
      max_buffered_bytes_(MAX_HEAD_BYTES + 2 * max_body_bytes + READ_CHUNK_BYTES),
      deadlines_(deadlines),
      max_connections_(connection_cap()),
      worker_count_(workers),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      next_id_(FIRST_CONNECTION_ID) {}

HttpServer::~HttpServer() {
    workers_.reset();
    for (const auto& [id, connection] : connections_) ::close(connection->fd);
    if (listener_ >= 0) ::close(listener_);
    if (wake_ >= 0) ::close(wake_);
    if (epoll_ >= 0) ::close(epoll_);
}

std::optional<int> HttpServer::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return std::nullopt;
    for (const addrinfo* address = found; address != nullptr && listener_ < 0; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, address->ai_addr, address->ai_addrlen) == 0 && ::listen(fd, LISTEN_BACKLOG) == 0) {
            listener_ = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listener_ < 0) return std::nullopt;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    const auto bound_port = bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                                        : reinterpret_cast<const sockaddr_in&>(bound).sin_port;
    return ntohs(bound_port);
}

bool HttpServer::serve() {
    if (listener_ < 0 || epoll_ < 0 || wake_ < 0) return false;
    epoll_event listen_event{EPOLLIN, {.u64 = LISTENER_ID}};
    epoll_event wake_event{EPOLLIN, {.u64 = WAKE_ID}};
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &listen_event) != 0 ||
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake_event) != 0) {
        return false;
    }
    // Threads start here, not earlier: the owner blocks stop signals before serve() (shutdown_signals.h).
    workers_ = std::make_unique<WorkerPool>(worker_count_);
    if (stop_requested_) begin_stop();
    auto next_sweep = Clock::now() + SWEEP_INTERVAL;
    epoll_event events[EVENTS_PER_WAIT];
    while (!finished()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_sweep - Clock::now());
        const int ready = ::epoll_wait(epoll_, events, EVENTS_PER_WAIT, static_cast<int>(std::max<long>(wait.count(), 0)));
        if (ready < 0 && errno != EINTR) return false;
        for (int i = 0; i < ready; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == LISTENER_ID) {
                accept_waiting();
            } else if (id == WAKE_ID) {
                std::uint64_t count = 0;
                while (::read(wake_, &count, sizeof count) > 0) {
                }
                take_answers();
                if (stop_requested_ && !stopping_) begin_stop();
            } else {
                on_event(id, events[i].events);
            }
        }
        if (Clock::now() >= next_sweep) {
            sweep();
            next_sweep = Clock::now() + SWEEP_INTERVAL;
        }
    }
    // A store call still running past the grace period is waited for; its client is gone.
    workers_.reset();
    return true;
}

void HttpServer::stop() {
    stop_requested_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

bool HttpServer::finished() const {
    if (!stopping_) return false;
    return connections_.empty() && (answers_pending_ == 0 || Clock::now() >= stop_deadline_);
}

HttpServer::Clock::time_point HttpServer::capped(Clock::time_point deadline) const {
    return stopping_ ? std::min(deadline, stop_deadline_) : deadline;
}

void HttpServer::accept_waiting() {
    while (listener_ >= 0 && connections_.size() < max_connections_) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: wait until a connection closes.
            if (errno == EMFILE || errno == ENFILE) pause_accepting(true);
            return;
        }
        // Replies are small; don't let Nagle hold them back.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->id = next_id_++;
        connection->deadline = capped(Clock::now() + deadlines_.request);
        Connection& added = *connection;
        connections_.emplace(added.id, std::move(connection));
        watch(added, EPOLLIN | EPOLLRDHUP);
    }
    if (connections_.size() >= max_connections_) pause_accepting(true);
}

void HttpServer::pause_accepting(bool paused) {
    if (listener_ < 0 || accepting_ != paused) return;
    accepting_ = !paused;
    epoll_event event{paused ? 0u : static_cast<std::uint32_t>(EPOLLIN), {.u64 = LISTENER_ID}};
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &event);
}

void HttpServer::begin_stop() {
    stopping_ = true;
    stop_deadline_ = Clock::now() + deadlines_.stop_grace;
    // Connections the kernel has already completed are clients that may have sent a request.
    accept_waiting();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
    std::vector<std::uint64_t> ids;
    for (const auto& [id, connection] : connections_) ids.push_back(id);
    for (const std::uint64_t id : ids) {
        const auto found = connections_.find(id);
        if (found == connections_.end()) continue;
        Connection& connection = *found->second;
        connection.deadline = capped(connection.deadline);
        if (connection.state == Connection::State::reading) on_readable(connection);
    }
}

void HttpServer::watch(Connection& connection, std::uint32_t events) {
    if (events == connection.watched) return;
    // A connection waiting for its answer is not watched at all: a hang-up would wake the loop
    // again and again until the answer came.
    epoll_event event{events, {.u64 = connection.id}};
    const int operation = connection.watched == 0 ? EPOLL_CTL_ADD : events == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD;
    ::epoll_ctl(epoll_, operation, connection.fd, &event);
    connection.watched = events;
}

void HttpServer::close_connection(std::uint64_t id) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    ::close(found->second->fd);  // also leaves the epoll set
    connections_.erase(found);
    if (!stopping_ && connections_.size() < max_connections_) pause_accepting(false);
}

void HttpServer::on_event(std::uint64_t id, std::uint32_t events) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    Connection& connection = *found->second;
    if (connection.state == Connection::State::writing) {
        if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) write_some(connection);
        return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)) on_readable(connection);
}

// Reads what has arrived (up to the cap); false when the connection failed.
bool HttpServer::read_available(Connection& connection) {
    char buffer[READ_CHUNK_BYTES];
    const bool discard = connection.state == Connection::State::draining;
    while (!connection.peer_closed && (discard || connection.in.size() < max_buffered_bytes_)) {
        const std::size_t room = discard ? sizeof buffer : std::min(sizeof buffer, max_buffered_bytes_ - connection.in.size());
        const auto got = ::recv(connection.fd, buffer, room, 0);
        if (got > 0) {
            if (!discard) connection.in.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            connection.peer_closed = true;
        } else {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
    }
    return true;
}

void HttpServer::on_readable(Connection& connection) {
    const std::uint64_t id = connection.id;
    const bool waiting_for_first_byte = connection.in.empty() && !connection.head;
    if (!read_available(connection)) {
        close_connection(id);
        return;
    }
    if (connection.state == Connection::State::draining) {
        if (connection.peer_closed) close_connection(id);
        return;
    }
    // The whole request must arrive within its deadline from its first byte, however it trickles.
    if (waiting_for_first_byte && !connection.in.empty()) {
        connection.deadline = capped(Clock::now() + deadlines_.request);
    }
    advance(connection);
    const auto still = connections_.find(id);
    if (still == connections_.end()) return;
    Connection& after = *still->second;
    const bool idle = after.in.empty() && !after.head;
    // A request cut short by the client's close can never complete; an idle connection has
    // nothing left to answer once the service is stopping.
    if (after.state == Connection::State::reading && (after.peer_closed || (stopping_ && idle))) {
        close_connection(id);
    }
}

void HttpServer::advance(Connection& connection) {
    if (connection.state != Connection::State::reading) return;
    if (!connection.head) {
        if (connection.in.empty()) return;
        const HeadParse parse = parse_request_head(connection.in);
        if (parse.outcome == HeadParse::Outcome::incomplete) return;
        if (parse.outcome == HeadParse::Outcome::refused) {
            refuse_and_close(connection, parse.status, parse.error);
            return;
        }
        connection.head = parse.head;
        connection.head_bytes = parse.head_bytes;
        if (const auto early = handlers_.screen(*connection.head)) {
            // The body, if any, is never read: the connection cannot be used again.
            respond(connection, *early, !connection.head->has_body());
            return;
        }
        if (connection.head->content_length.value_or(0) > max_body_bytes_) {
            refuse_and_close(connection, 400, "body is larger than " + std::to_string(max_body_bytes_) + " bytes");
            return;
        }
    }
    const RequestHead& head = *connection.head;
    const std::string_view after_head = std::string_view(connection.in).substr(connection.head_bytes);
    HttpRequest request{head.method, head.path, ""};
    std::size_t consumed = 0;
    if (head.chunked) {
        ChunkedBody body = decode_chunked(after_head, max_body_bytes_);
        if (body.outcome == ChunkedBody::Outcome::incomplete && connection.in.size() >= max_buffered_bytes_) {
            body.outcome = ChunkedBody::Outcome::too_large;
        }
        if (body.outcome == ChunkedBody::Outcome::too_large) {
            refuse_and_close(connection, 400, "body is larger than " + std::to_string(max_body_bytes_) + " bytes");
            return;
        }
        if (body.outcome == ChunkedBody::Outcome::malformed) {
            refuse_and_close(connection, 400, "malformed chunked body");
            return;
        }
        if (body.outcome == ChunkedBody::Outcome::complete) {
            request.body = std::move(body.body);
            consumed = connection.head_bytes + body.consumed;
        }
    } else if (after_head.size() >= head.content_length.value_or(0)) {
        request.body = after_head.substr(0, head.content_length.value_or(0));
        consumed = connection.head_bytes + request.body.size();
    }
    if (consumed == 0) {
        if (head.expects_continue && !connection.continue_sent) {
            connection.continue_sent = true;
            // Best effort: a client that will not read it will send its body anyway.
            [[maybe_unused]] const auto sent = ::send(connection.fd, CONTINUE, std::char_traits<char>::length(CONTINUE),
                                                      MSG_NOSIGNAL);
        }
        return;
    }
    connection.in.erase(0, consumed);
    answer(connection, std::move(request));
}

void HttpServer::answer(Connection& connection, HttpRequest request) {
    connection.state = Connection::State::answering;
    watch(connection, 0);
    ++answers_pending_;
    workers_->post([this, id = connection.id, request = std::move(request)] {
        HttpReply reply;
        try {
            reply = handlers_.answer(request);
        } catch (...) {
            reply = handlers_.refuse(500, "internal error");
        }
        {
            const std::lock_guard lock(answered_mutex_);
            answered_.emplace_back(id, std::move(reply));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    });
}

void HttpServer::take_answers() {
    std::vector<std::pair<std::uint64_t, HttpReply>> answered;
    {
        const std::lock_guard lock(answered_mutex_);
        answered.swap(answered_);
    }
    for (const auto& [id, reply] : answered) {
        --answers_pending_;
        const auto found = connections_.find(id);
        if (found != connections_.end()) respond(*found->second, reply, true);
    }
}

void HttpServer::refuse_and_close(Connection& connection, int status, const std::string& error) {
    connection.head.reset();  // the reply is not for a HEAD request's eyes only
    respond(connection, handlers_.refuse(status, error), false);
}

void HttpServer::respond(Connection& connection, const HttpReply& reply, bool keep_alive) {
    const bool head_only = connection.head && connection.head->method == "HEAD";
    keep_alive = keep_alive && connection.head && connection.head->keep_alive && !connection.peer_closed && !stopping_;
    connection.close_after_reply = !keep_alive;
    connection.out = serialize_reply(reply, head_only, keep_alive);
    connection.sent = 0;
    connection.state = Connection::State::writing;
    connection.deadline = capped(Clock::now() + deadlines_.write);
    write_some(connection);
}

void HttpServer::write_some(Connection& connection) {
    while (connection.sent < connection.out.size()) {
        const auto sent = ::send(connection.fd, connection.out.data() + connection.sent,
                                 connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (sent > 0) {
            connection.sent += static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            watch(connection, EPOLLOUT);
            return;
        } else {
            close_connection(connection.id);
            return;
        }
    }
    finish_reply(connection);
}

void HttpServer::finish_reply(Connection& connection) {
    connection.out.clear();
    connection.head.reset();
    connection.head_bytes = 0;
    connection.continue_sent = false;
    if (connection.close_after_reply) {
        ::shutdown(connection.fd, SHUT_WR);
        connection.state = Connection::State::draining;
        connection.deadline = Clock::now() + LINGER;
        watch(connection, EPOLLIN | EPOLLRDHUP);
        on_readable(connection);
        return;
    }
    connection.state = Connection::State::reading;
    const auto wait = connection.in.empty() ? deadlines_.keep_alive_idle : deadlines_.request;
    connection.deadline = capped(Clock::now() + wait);
    watch(connection, EPOLLIN | EPOLLRDHUP);
    // A request that came along behind the last one is already here.
    on_readable(connection);
}

void HttpServer::sweep() {
    const auto now = Clock::now();
    const bool grace_over = stopping_ && now >= stop_deadline_;
    std::vector<std::uint64_t> expired;
    for (const auto& [id, connection] : connections_) {
        const bool waits_for_store = connection->state == Connection::State::answering;
        if (grace_over || (!waits_for_store && now >= connection->deadline)) expired.push_back(id);
    }
    for (const std::uint64_t id : expired) close_connection(id);
}
