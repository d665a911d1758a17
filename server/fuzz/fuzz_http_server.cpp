// Drives the whole service in-process: the HTTP server over a SQLite store in a temporary
// folder, on a real socket of 127.0.0.1. Each input is one connection: its bytes are sent in
// pieces of fuzzed sizes (several requests, pipelined or cut anywhere), then the client
// half-closes and reads until the service closes. Every reply must be a well-formed HTTP/1.1
// response, and there may be no more final replies than whole requests sent plus one (a
// refusal of the request that could not be read). Sanitizers and libFuzzer's memory limit do
// the rest.
#include <fuzzer/FuzzedDataProvider.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/beast/http.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "http_head_checks.h"
#include "score_http_server.h"
#include "sqlite_score_store.h"
#include "submission.h"

namespace http = boost::beast::http;

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

// One service for the whole run: made on the first input, never stopped.
struct Service {
    Service() {
        folder() = (std::filesystem::temp_directory_path() / "nomnik-fuzz-XXXXXX").string();
        require(::mkdtemp(folder().data()) != nullptr);
        std::atexit([] { std::filesystem::remove_all(folder()); });
        store = new SqliteScoreStore(std::filesystem::path(folder()) / "scores.db");
        server = new ScoreHttpServer(*store, 10, 2);
        port = server->bind("127.0.0.1", 0).value_or(0);
        require(port != 0);
        std::thread([this] { server->serve(); }).detach();
    }
    static std::string& folder() {
        static std::string path;
        return path;
    }
    SqliteScoreStore* store;
    ScoreHttpServer* server;
    int port;
};

int connect_to(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    require(socket >= 0);
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Nothing here may wait for ever: the service must answer or close well within this.
    const timeval limit{10, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // libFuzzer's alarm (every timeout / 2 + 1 s) can cut the wait short; the connection
        // then goes on by itself, and its outcome is read once it is writable.
        require(errno == EINTR);
        pollfd connecting{socket, POLLOUT, 0};
        int ready;
        while ((ready = ::poll(&connecting, 1, 10000)) < 0 && errno == EINTR) {
        }
        int error = 0;
        socklen_t length = sizeof error;
        require(ready == 1 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0);
    }
    return socket;
}

// One write per piece, so each is a segment of its own (TCP_NODELAY). False once refused.
bool send_piece(int socket, std::string_view piece) {
    while (!piece.empty()) {
        const ssize_t sent = ::send(socket, piece.data(), piece.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        piece.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

struct Received {
    std::string bytes;
    bool reset = false;  // the service reset the connection: the last reply may be cut short
};

// Sends the pieces, half-closes and returns everything the service sent until it closed.
Received send_all(int port, const std::vector<std::string>& pieces) {
    const int socket = connect_to(port);
    // The service may close early (after a refusal): what it sent before still counts.
    for (const std::string& piece : pieces) {
        if (!send_piece(socket, piece)) break;
    }
    ::shutdown(socket, SHUT_WR);
    Received received;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;  // libFuzzer's own alarm
        if (got < 0) {
            require(errno == ECONNRESET);  // a time-out is a hang
            received.reset = true;
            break;
        }
        received.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    // Closed at once with a reset, so a long run leaves no TIME_WAIT behind.
    const linger abort{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(socket);
    return received;
}

// The requests in the bytes as the service reads them: the method of every one whose head could
// be read (its reply follows that method, HEAD or not), and how many could be read whole.
struct Requests {
    std::vector<http::verb> methods;
    std::size_t whole = 0;
};

Requests read_requests(const std::string& sent) {
    Requests requests;
    std::string_view rest = sent;
    while (!rest.empty()) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(MAX_HEAD_BYTES);
        parser.body_limit(MAX_BODY_BYTES);
        parser.eager(true);
        boost::beast::error_code error;
        const std::size_t used = parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
        if (parser.is_header_done()) requests.methods.push_back(parser.get().method());
        if (error || !parser.is_done()) break;
        ++requests.whole;
        rest.remove_prefix(used);
    }
    return requests;
}

// Checks the replies in order; returns how many were final (not 100 Continue).
std::size_t final_replies(const Received& received, const std::vector<http::verb>& methods) {
    std::size_t finals = 0;
    std::string_view rest = received.bytes;
    while (!rest.empty()) {
        http::response_parser<http::string_body> parser;
        parser.eager(true);
        // A reply to HEAD has the head of the GET reply and no body.
        parser.skip(finals < methods.size() && methods[finals] == http::verb::head);
        boost::beast::error_code error;
        const std::size_t used = parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
        if (received.reset && (error == http::error::need_more || (!error && !parser.is_done()))) break;
        require(!error && parser.is_done());
        require(parser.get().version() == 11);
        if (parser.get().result_int() >= 200) ++finals;
        rest.remove_prefix(used);
    }
    return finals;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Service* service = new Service;
    FuzzedDataProvider provider(data, size);
    std::vector<std::string> pieces;
    std::string sent;
    while (provider.remaining_bytes() > 0) {
        const std::size_t length = provider.ConsumeIntegralInRange<std::size_t>(1, 2048);
        pieces.push_back(provider.ConsumeBytesAsString(length));
        sent += pieces.back();
    }
    const Requests requests = read_requests(sent);
    require(final_replies(send_all(service->port, pieces), requests.methods) <= requests.whole + 1);
    return 0;
}
