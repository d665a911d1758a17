#include "http_server.h"

#include <malloc.h>
#include <sys/resource.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffer_traits.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <thread>

#include "http_head_checks.h"
#include "loop_choice.h"
#include "signal_free_thread.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// The kernel caps this at net.core.somaxconn: a burst of connections waits there, not in SYN retries.
constexpr int LISTEN_BACKLOG = 65535;
constexpr std::size_t READ_CHUNK_BYTES = 4096;
// A head, a chunked body's unparsed tail and the start of a pipelined request.
constexpr std::size_t MAX_BUFFERED_BYTES = 32768;
// After a reply that ends the connection, unread bytes are drained this long, so the close
// does not reset the connection and take the reply with it.
constexpr auto LINGER = std::chrono::milliseconds(1000);
constexpr auto ACCEPT_RETRY = std::chrono::milliseconds(100);
// File descriptors kept free for the store, logs and the listener.
constexpr rlim_t RESERVED_DESCRIPTORS = 64;
// Bursts smaller than this many connections leave too little behind to be worth a trim.
constexpr std::size_t TRIM_ABOVE = 256;
constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

std::size_t io_thread_count(std::size_t asked) {
    if (asked > 0) return asked;
    return std::max(1u, std::thread::hardware_concurrency());
}

// Each runs on one thread only, which lets Asio skip the work of sharing a loop between threads.
std::vector<std::unique_ptr<net::io_context>> make_loops(std::size_t count) {
    std::vector<std::unique_ptr<net::io_context>> loops;
    for (std::size_t i = 0; i < count; ++i) loops.push_back(std::make_unique<net::io_context>(1));
    return loops;
}

// The CPU whose network processing took the connection's packets (on loopback: where its client
// ran), or nullopt when the kernel does not say.
std::optional<std::size_t> incoming_cpu(int fd) {
    int cpu = -1;
    socklen_t size = sizeof cpu;
    if (::getsockopt(fd, SOL_SOCKET, SO_INCOMING_CPU, &cpu, &size) != 0 || cpu < 0) return std::nullopt;
    return static_cast<std::size_t>(cpu);
}

std::size_t connection_cap() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
    return static_cast<std::size_t>(std::max<rlim_t>(limit.rlim_cur, 2 * RESERVED_DESCRIPTORS) - RESERVED_DESCRIPTORS);
}

// A request body kept as text that grows only as its bytes arrive, never past what the head
// declared: Beast's string_body reserves the whole Content-Length at once, so a head alone
// would hold a body's worth of memory for as long as its client stalls.
struct ArrivingBody {
    using value_type = std::string;

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>& /*head*/, value_type& body) : body_(body) {}

        void init(const boost::optional<std::uint64_t>& length, beast::error_code& error) {
            declared_ = length ? static_cast<std::size_t>(*length) : 0;
            body_.clear();
            error = {};
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, beast::error_code& error) {
            const std::size_t size = net::buffer_size(buffers);
            const std::size_t needed = body_.size() + size;
            if (needed > body_.capacity()) {
                std::size_t grown = std::max(needed, 2 * body_.capacity());
                if (declared_ > 0) grown = std::min(grown, std::max(needed, declared_));
                body_.reserve(grown);
            }
            for (auto it = net::buffer_sequence_begin(buffers); it != net::buffer_sequence_end(buffers); ++it) {
                const net::const_buffer piece = *it;
                body_.append(static_cast<const char*>(piece.data()), piece.size());
            }
            error = {};
            return size;
        }

        void finish(beast::error_code& error) { error = {}; }

    private:
        value_type& body_;
        std::size_t declared_ = 0;
    };
};

using RequestParser = http::request_parser<ArrivingBody>;

bool ends_quietly(const beast::error_code& error) {
    // The client went away, stopped in mid-request or ran out of time: there is no one to tell.
    return error == beast::error::timeout || error == http::error::end_of_stream || error == http::error::partial_message ||
           error == net::error::eof || error == net::error::operation_aborted || error == net::error::connection_reset ||
           error == net::error::bad_descriptor;
}

bool has_body(const RequestParser& parser) {
    return parser.chunked() || parser.content_length().value_or(0) > 0;
}

template <class Number>
void append_number(std::string& out, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
    out += "\r\n";
    out += name;
    out += ": ";
    out += value;
}

bool needs_length(std::string_view method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

// The peer as text; an IPv4 client of a dual-stack listener shows as IPv4.
template <class Socket>
std::string peer_address(const Socket& socket) {
    beast::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    if (error) return "-";
    const auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

// Every X-Forwarded-For field's value, in order, joined by commas.
std::string forwarded_for(const RequestHeader& head) {
    std::string joined;
    for (const auto& field : head) {
        if (!beast::iequals(field.name_string(), "X-Forwarded-For")) continue;
        if (!joined.empty()) joined += ',';
        joined += field.value();
    }
    return joined;
}

}  // namespace

// One client connection: read a request, answer it, read the next, in that order and never
// two steps at once (Beast's example/http/server/async). Its handlers run on the one thread of
// its socket's loop; the server reaches it only by posting there. It lives as long as an operation, a
// posted call or a worker's task holds it.
class HttpServer::Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpServer& server, LoopSocket socket, std::size_t loop, std::string client_key)
        : server_(server),
          socket_(std::move(socket)),
          peer_(peer_address(socket_)),
          loop_(loop),
          client_key_(std::move(client_key)) {
        // Replies are written at once where the socket takes them: never a blocking write.
        beast::error_code ignored;
        socket_.non_blocking(true, ignored);
        if (server_.observer_ != nullptr) server_.observer_->connection_opened();
    }
    ~Session() {
        give_back_body_bytes();
        if (server_.observer_ != nullptr) server_.observer_->connection_closed();
        server_.forget(this, loop_, client_key_);
    }

    net::io_context::executor_type executor() { return socket_.get_executor(); }

    void start() {
        deadline_ = server_.capped(Clock::now() + server_.deadlines_.request);
        wait_for_request();
    }

    // The service is stopping: an idle connection has nothing left to answer. Its read is
    // cancelled, not the socket closed: that read may have taken a request already.
    void on_stop() {
        beast::error_code error;
        if (state_ == State::idle && socket_.available(error) == 0) socket_.cancel(error);
    }

    // The grace period is over. A request that is with the store keeps its connection: the
    // store's own deadlines end that call, and a submission it committed must reach its client
    // (its reply then goes out at once and the connection closes). Any other connection closes.
    void end_grace() {
        if (state_ != State::answering) close();
    }

    void close() {
        state_ = State::closed;
        beast::error_code ignored;
        socket_.close(ignored);
        watchdog_.cancel();
    }

private:
    enum class State { idle, reading, answering, writing, lingering, closed };

    // The socket's operations from now on end by `due` (max: no limit). Beast's stream timeout
    // would arm and cancel a timer for every read and write; this one timer wakes once per
    // deadline at most, and only sleeps on when the deadline has moved later meanwhile.
    void expire_at(Clock::time_point due) {
        due_ = due;
        if (due == Clock::time_point::max() || (watching_ && watchdog_.expiry() <= due)) return;
        watching_ = true;
        watchdog_.expires_at(due);
        watchdog_.async_wait([self = weak_from_this()](beast::error_code error) {
            if (error) return;  // moved earlier: another wait is under way
            if (const auto session = self.lock()) session->on_watchdog();
        });
    }

    void on_watchdog() {
        watching_ = false;
        if (state_ == State::closed) return;
        if (Clock::now() < due_) return expire_at(due_);
        // Out of time: the operation under way ends with an error, and the connection with it.
        beast::error_code ignored;
        socket_.cancel(ignored);
    }

    void wait_for_request() {
        parser_.emplace();
        parser_->header_limit(MAX_HEAD_BYTES);
        parser_->body_limit(server_.max_body_bytes_);
        head_request_ = false;
        keep_alive_ = false;
        target_.clear();
        route_ = nullptr;
        if (buffer_.size() > 0) {
            started_ = Clock::now();
            read_head();
            return;
        }
        // Once stopping, only a request that has already arrived is read.
        beast::error_code error;
        if (server_.stopping_ && socket_.available(error) == 0) {
            linger();
            return;
        }
        state_ = State::idle;
        expire_at(deadline_);
        socket_.async_read_some(buffer_.prepare(READ_CHUNK_BYTES),
                                [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                                    self->on_first_bytes(error, bytes);
                                });
    }

    // The whole request must arrive within its deadline from its first byte, however it trickles.
    void on_first_bytes(beast::error_code error, std::size_t bytes) {
        if (error) return close();
        state_ = State::reading;
        buffer_.commit(bytes);
        started_ = Clock::now();
        deadline_ = server_.capped(started_ + server_.deadlines_.request);
        take_head();
    }

    // A head mostly arrives whole in its first read: parsed here, it is answered at once rather
    // than after a read operation whose completion waits behind the loop's next poll.
    void take_head() {
        beast::error_code error;
        while (!parser_->is_header_done() && buffer_.size() > 0 && !error) {
            buffer_.consume(parser_->put(buffer_.data(), error));
        }
        if (parser_->is_header_done()) return on_head({});
        if (error && error != http::error::need_more) return refuse_failed_read(error);
        read_head();
    }

    void read_head() {
        state_ = State::reading;
        expire_at(deadline_);
        http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->on_head(error);
        });
    }

    void on_head(beast::error_code error) {
        if (error) return refuse_failed_read(error);
        const auto& head = parser_->get();
        head_request_ = head.method() == http::verb::head;
        request_.method = std::string(head.method_string());
        target_ = std::string(head.target());
        request_.client = server_.clients_.of(peer_, forwarded_for(head));
        if (const auto refused = check_head(head)) return reply(server_.routes_.refuse(refused->status, refused->error), false);
        keep_alive_ = head.keep_alive();
        request_.path = *target_path(head.target());
        const auto query = head.target().find('?');
        request_.query = query == std::string_view::npos ? std::string() : std::string(head.target().substr(query + 1));
        for (const auto& field : head) request_.headers.emplace_back(field.name_string(), field.value());
        HttpReply refused;
        route_ = server_.routes_.find(request_.method, request_.path, refused);
        // Early replies read no body: with one on the way, the connection cannot be used again.
        if (route_ == nullptr) return reply(refused, !has_body(*parser_));
        if (needs_length(request_.method) && !parser_->chunked() && !parser_->content_length()) {
            return reply(server_.routes_.refuse(411, "a body needs Content-Length or chunked coding"), true);
        }
        if (!take_body_bytes()) {
            HttpReply busy = server_.routes_.refuse(503, "too many requests are arriving: try again");
            busy.headers.emplace_back("Retry-After", "1");
            return reply(std::move(busy), false);
        }
        if (parser_->is_done()) return on_request();
        if (head.find(http::field::expect) != head.end()) return send_continue();
        read_body();
    }

    // A body may arrive only while the server's budget for bodies can take all it may grow to:
    // however many clients send at once, bodies never hold more memory than the budget.
    bool take_body_bytes() {
        if (!has_body(*parser_)) return true;
        const std::size_t wanted = parser_->chunked() ? server_.max_body_bytes_
                                                      : static_cast<std::size_t>(*parser_->content_length());
        std::size_t used = server_.body_bytes_.load(std::memory_order_relaxed);
        do {
            if (used + wanted > server_.limits_.body_budget_bytes) return false;
        } while (!server_.body_bytes_.compare_exchange_weak(used, used + wanted, std::memory_order_relaxed));
        body_bytes_held_ = wanted;
        return true;
    }

    void give_back_body_bytes() {
        if (body_bytes_held_ == 0) return;
        server_.body_bytes_.fetch_sub(body_bytes_held_, std::memory_order_relaxed);
        body_bytes_held_ = 0;
    }

    void send_continue() {
        net::async_write(socket_, net::buffer(CONTINUE.data(), CONTINUE.size()),
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (error) return self->close();
                             self->read_body();
                         });
    }

    void read_body() {
        http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->refuse_failed_read(error);
            self->on_request();
        });
    }

    void refuse_failed_read(beast::error_code error) {
        if (ends_quietly(error)) return close();
        if (error == http::error::header_limit) {
            return reply(server_.routes_.refuse(431, "request head is too large"), false);
        }
        if (error == http::error::body_limit) {
            const auto limit = std::to_string(server_.max_body_bytes_);
            return reply(server_.routes_.refuse(413, "body is larger than " + limit + " bytes"), false);
        }
        reply(server_.routes_.refuse(400, "malformed request"), false);
    }

    void on_request() {
        request_.body = parser_->release().body();
        if (route_->runs == HandlerRuns::at_once) return reply(answer(*route_, request_), true);
        if (route_->admit) {
            if (auto refused = route_->admit(request_)) return reply(std::move(*refused), true);
        }
        state_ = State::answering;
        expire_at(Clock::time_point::max());
        server_.workers_->post([self = shared_from_this(), work = net::make_work_guard(socket_.get_executor())]() mutable {
            HttpReply answered = self->answer(*self->route_, self->request_);
            auto executor = self->socket_.get_executor();
            net::post(executor, [self = std::move(self), answered = std::move(answered)]() mutable {
                self->reply(std::move(answered), true);
            });
        });
    }

    HttpReply answer(const HttpRoutes::Route& route, const HttpRequest& request) const {
        try {
            return route.handler(request);
        } catch (...) {
            return server_.routes_.refuse(500, "internal error");
        }
    }

    void reply(HttpReply answered, bool keep_alive) {
        if (state_ == State::closed) return;
        const bool keep = keep_alive && keep_alive_ && !server_.stopping_;
        close_after_reply_ = !keep;
        answered_ = std::move(answered);
        write_head(answered_, keep);
        report(answered_);
        state_ = State::writing;
        const std::array<net::const_buffer, 2> bytes{net::buffer(head_),
                                                     net::buffer(head_request_ ? std::string_view() : answered_.body)};
        // A reply mostly fits the socket's buffer: sent here, it needs no completion to wait
        // for. Whatever does not fit goes out as the client takes it, within the write deadline.
        beast::buffers_suffix<std::array<net::const_buffer, 2>> unsent(bytes);
        beast::error_code error;
        if (socket_.non_blocking()) unsent.consume(socket_.write_some(bytes, error));
        if (error && error != net::error::would_block) return close();
        if (beast::buffer_bytes(unsent) == 0) return on_written({});
        expire_at(server_.capped(Clock::now() + server_.deadlines_.write));
        net::async_write(socket_, unsent, [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->on_written(error);
        });
    }

    // The head as Beast's serializer writes it, into a buffer the connection keeps: a reply
    // costs no allocation once the connection has sent one.
    void write_head(const HttpReply& answered, bool keep) {
        head_.clear();
        head_ += "HTTP/1.1 ";
        append_number(head_, answered.status);
        head_ += ' ';
        head_ += std::string_view(http::obsolete_reason(http::int_to_status(static_cast<unsigned>(answered.status))));
        append_field(head_, "Content-Type", answered.content_type);
        for (const auto& [name, value] : answered.headers) append_field(head_, name, value);
        append_field(head_, "Connection", keep ? "keep-alive" : "close");
        // 304 has no body, so no length: the one it would have is not known here.
        if (answered.status != 304) {
            head_ += "\r\nContent-Length: ";
            append_number(head_, answered.body.size());
        }
        head_ += "\r\n\r\n";
    }

    void report(const HttpReply& answered) const {
        if (server_.observer_ == nullptr) return;
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
        server_.observer_->request_answered({route_ != nullptr ? std::string_view(route_->path) : "other",
                                             route_ != nullptr ? std::string_view(route_->method) : "other",
                                             request_.method.empty() ? "-" : std::string_view(request_.method),
                                             target_.empty() ? "-" : std::string_view(target_),
                                             request_.client.empty() ? std::string_view(peer_) : request_.client,
                                             answered.status, head_request_ ? 0 : answered.body.size(), took});
    }

    void on_written(beast::error_code error) {
        if (error) return close();
        answered_ = {};
        request_ = {};
        give_back_body_bytes();
        if (close_after_reply_) return linger();
        const auto wait = buffer_.size() > 0 ? server_.deadlines_.request : server_.deadlines_.keep_alive_idle;
        deadline_ = server_.capped(Clock::now() + wait);
        wait_for_request();
    }

    void linger() {
        state_ = State::lingering;
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        expire_at(Clock::now() + LINGER);
        drain();
    }

    void drain() {
        buffer_.clear();
        socket_.async_read_some(buffer_.prepare(READ_CHUNK_BYTES), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->close();
            self->drain();
        });
    }

    HttpServer& server_;
    // Bound to its loop's own executor type: no type-erased executor on every operation.
    LoopSocket socket_;
    beast::flat_buffer buffer_{MAX_BUFFERED_BYTES};
    std::optional<RequestParser> parser_;
    std::size_t body_bytes_held_ = 0;  // of the server's body budget
    HttpReply answered_;  // the reply being sent: its body is written from here
    std::string head_;
    std::string peer_;
    std::size_t loop_;  // which of the server's loops serves it
    std::string client_key_;  // what it counts under among its client's connections
    HttpRequest request_;
    std::string target_;
    Clock::time_point started_ = Clock::now();
    const HttpRoutes::Route* route_ = nullptr;
    State state_ = State::idle;
    Clock::time_point deadline_;
    Clock::time_point due_ = Clock::time_point::max();
    net::basic_waitable_timer<Clock, net::wait_traits<Clock>, net::io_context::executor_type> watchdog_{
        socket_.get_executor()};
    bool watching_ = false;  // a wait of the watchdog is under way
    bool head_request_ = false;
    bool keep_alive_ = false;
    bool close_after_reply_ = false;
};

HttpServer::HttpServer(HttpRoutes routes, std::size_t workers, std::size_t max_body_bytes, HttpDeadlines deadlines)
    : HttpServer(std::move(routes), workers, max_body_bytes, deadlines, ClientAddress({}), nullptr) {}

HttpServer::HttpServer(HttpRoutes routes, std::size_t workers, std::size_t max_body_bytes, HttpDeadlines deadlines,
                       ClientAddress clients, HttpObserver* observer, std::size_t io_threads, HttpLimits limits)
    : routes_(std::move(routes)),
      clients_(std::move(clients)),
      observer_(observer),
      max_body_bytes_(max_body_bytes),
      deadlines_(deadlines),
      limits_(limits),
      max_connections_(std::min(connection_cap(), limits.max_connections)),
      worker_count_(workers),
      io_threads_(io_thread_count(io_threads)),
      loop_load_(io_threads_),
      loops_(make_loops(io_threads_)),
      strand_(net::make_strand(*loops_.front())) {}

HttpServer::~HttpServer() {
    // Sessions still queued in a loop end as it is destroyed: they only leave the map.
    stopping_ = true;
    {
        const std::lock_guard lock(sessions_mutex_);
        closing_ = true;
    }
    workers_.reset();
}

std::optional<int> HttpServer::bind(const std::string& host, int port) {
    beast::error_code error;
    tcp::resolver resolver(*loops_.front());
    const auto found = resolver.resolve(host, std::to_string(port),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error) return std::nullopt;
    for (const auto& entry : found) {
        acceptor_.open(entry.endpoint().protocol(), error);
        if (error) continue;
        acceptor_.set_option(net::socket_base::reuse_address(true), error);
        acceptor_.bind(entry.endpoint(), error);
        if (!error) acceptor_.listen(LISTEN_BACKLOG, error);
        if (!error) {
            listen_protocol_ = entry.endpoint().protocol();
            return acceptor_.local_endpoint().port();
        }
        acceptor_.close(error);
    }
    return std::nullopt;
}

bool HttpServer::serve() {
    if (!acceptor_.is_open()) return false;
    // Threads start here, not earlier: the owner blocks stop signals before serve() (shutdown_signals.h).
    workers_ = std::make_unique<WorkerPool>(worker_count_);
    for (const auto& loop : loops_) keep_running_.push_back(net::make_work_guard(*loop));
    net::post(strand_, [this] { accept(); });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < loops_.size(); ++i) {
        threads.push_back(start_signal_free_thread([loop = loops_[i].get()] { loop->run(); }));
    }
    loops_.front()->run();
    for (auto& thread : threads) thread.join();
    // A store call still running past the grace period is waited for; its client is gone.
    workers_.reset();
    return true;
}

void HttpServer::stop() {
    net::post(strand_, [this] { begin_stop(); });
}

HttpServer::Clock::time_point HttpServer::capped(Clock::time_point deadline) const {
    return stopping_ ? std::min(deadline, stop_deadline_) : deadline;
}

void HttpServer::accept() {
    if (stopping_ || accepting_ || !acceptor_.is_open()) return;
    {
        const std::lock_guard lock(sessions_mutex_);
        if (sessions_.size() >= max_connections_) {
            accept_paused_ = true;
            return;
        }
    }
    accepting_ = true;
    // The connection is taken once it is there: which loop serves it depends on where it came in.
    acceptor_.async_wait(tcp::acceptor::wait_read, [this](beast::error_code error) { on_acceptable(error); });
}

void HttpServer::on_acceptable(beast::error_code error) {
    accepting_ = false;
    // begin_stop() has taken every connection that was waiting.
    if (stopping_) return;
    if (!error) error = take_connection();
    if (error == net::error::no_descriptors || error == net::error::no_buffer_space) {
        // Out of descriptors: try again once some connection may have closed.
        retry_accept_.expires_after(ACCEPT_RETRY);
        retry_accept_.async_wait([this](beast::error_code waited) {
            if (!waited) accept();
        });
        return;
    }
    accept();
}

// Accepted here rather than by Asio, so the socket is made on its loop once its loop is known.
beast::error_code HttpServer::take_connection() {
    const int fd = ::accept4(acceptor_.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return {errno, net::error::get_system_category()};
    auto client_key = admit_client(fd);
    if (!client_key) {
        // That client holds its share already: closed at once, before it costs a session.
        ::close(fd);
        return {};
    }
    const std::size_t loop = loop_for(fd);
    LoopSocket socket(*loops_[loop]);
    beast::error_code error;
    socket.assign(listen_protocol_, fd, error);
    if (error) {
        ::close(fd);
        return error;
    }
    start_session(std::move(socket), loop, std::move(*client_key));
    return {};
}

std::optional<std::string> HttpServer::admit_client(int fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return std::string();
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    } else if (peer.ss_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    } else {
        return std::string();
    }
    const auto address = IpAddress::parse(text);
    // A balancer carries every client's connections: its own count is not one client's.
    if (!address || clients_.is_trusted(*address)) return std::string();
    std::string key = counting_key(text);
    const std::lock_guard lock(sessions_mutex_);
    std::size_t& open = per_client_[key];
    if (open >= limits_.max_connections_per_client) return std::nullopt;
    ++open;
    return key;
}

std::size_t HttpServer::loop_for(int fd) const {
    if (loops_.size() == 1) return 0;
    std::vector<std::size_t> loads;
    loads.reserve(loop_load_.size());
    for (const auto& load : loop_load_) loads.push_back(load.load(std::memory_order_relaxed));
    return choose_loop(loads, incoming_cpu(fd));
}

void HttpServer::start_session(LoopSocket socket, std::size_t loop, std::string client_key) {
    beast::error_code ignored;
    // Replies are small; don't let Nagle hold them back.
    socket.set_option(tcp::no_delay(true), ignored);
    auto session = std::make_shared<Session>(*this, std::move(socket), loop, std::move(client_key));
    loop_load_[loop].fetch_add(1, std::memory_order_relaxed);
    {
        const std::lock_guard lock(sessions_mutex_);
        sessions_.emplace(session.get(), session);
    }
    const auto executor = session->executor();
    net::dispatch(executor, [session = std::move(session)] { session->start(); });
}

void HttpServer::forget(Session* session, std::size_t loop, const std::string& client_key) {
    loop_load_[loop].fetch_sub(1, std::memory_order_relaxed);
    bool resume = false;
    bool all_closed = false;
    bool trim = false;
    {
        const std::lock_guard lock(sessions_mutex_);
        sessions_.erase(session);
        if (!client_key.empty()) {
            const auto counted = per_client_.find(client_key);
            if (counted != per_client_.end() && --counted->second == 0) per_client_.erase(counted);
        }
        // After a burst, each time half of its connections have gone, down to the last: what
        // they held goes back to the system, not only to the allocator (glibc keeps freed heap).
        if (sessions_.size() >= 2 * TRIM_ABOVE) trim_at_ = std::max(trim_at_, sessions_.size() / 2 + 1);
        if (trim_at_ > 0 && sessions_.size() < trim_at_) {
            trim_at_ = sessions_.size() > 0 ? sessions_.size() / 2 + 1 : 0;
            trim = true;
        }
        if (closing_) return;
        if (!stopping_) {
            resume = std::exchange(accept_paused_, false);
        } else {
            all_closed = sessions_.empty();
        }
    }
    if (trim) ::malloc_trim(0);
    if (resume) net::post(strand_, [this] { accept(); });
    if (all_closed) net::post(strand_, [this] { grace_timer_.cancel(); });
}

// Locked to take them, so none can end halfway; each is then reached on its own strand.
std::vector<std::shared_ptr<HttpServer::Session>> HttpServer::open_sessions() {
    std::vector<std::shared_ptr<Session>> open;
    const std::lock_guard lock(sessions_mutex_);
    open.reserve(sessions_.size());
    for (const auto& [address, session] : sessions_) {
        if (auto alive = session.lock()) open.push_back(std::move(alive));
    }
    return open;
}

void HttpServer::begin_stop() {
    if (stopping_) return;
    stop_deadline_ = Clock::now() + deadlines_.stop_grace;
    stopping_ = true;
    beast::error_code error;
    // Connections the kernel has already completed are clients that may have sent a request.
    if (acceptor_.is_open()) {
        acceptor_.non_blocking(true, error);
        while (!take_connection()) {
        }
        acceptor_.close(error);
    }
    retry_accept_.cancel();
    // From now on each loop runs while it has connections or tasks.
    for (auto& guard : keep_running_) guard.reset();
    const auto open = open_sessions();
    for (const auto& session : open) net::post(session->executor(), [session] { session->on_stop(); });
    // Whichever session closes last after this finds stopping_ set and cancels the wait.
    if (open.empty()) return;
    grace_timer_.expires_at(stop_deadline_);
    grace_timer_.async_wait([this](beast::error_code waited) {
        if (!waited) end_grace();
    });
}

void HttpServer::end_grace() {
    for (const auto& session : open_sessions()) net::post(session->executor(), [session] { session->end_grace(); });
}
