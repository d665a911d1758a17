/*
 * Speaks raw TCP to a server on the loopback interface through blocking POSIX sockets. The
 * constructor connects, and a failed setup leaves the descriptor at -1. The three readers share
 * one pattern, waiting in poll for what is left of a deadline and then taking one recv, and differ
 * in when they stop and what they return. Bytes read past the end of a reply are returned with it
 * and not kept for the next call, so read each reply before sending the next request.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

RawConnection::RawConnection(int port, const std::string& source) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (!source.empty()) {
        sockaddr_in local{};
        // The port stays 0, so the system picks a free one. Binding has to come before connect for
        // the server to see this source address.
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
            ::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ::close(socket_);
            // Keeps the destructor from closing the same number again, which by then may belong to
            // another descriptor.
            socket_ = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (socket_ >= 0) ::close(socket_);
}

// One call may take only part of the bytes, so it loops over the rest. A failure ends it silently.
void RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and could end the test process.
        const auto written = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) return;
        sent += static_cast<std::size_t>(written);
    }
}

namespace {

bool is_complete_reply(const std::string& received, bool to_head) {
    const auto head_end = received.find("\r\n\r\n");
    if (head_end == std::string::npos) return false;
    // A reply to HEAD may state a Content-Length but carries no body; waiting for one would use up
    // the limit.
    if (to_head) return true;
    std::size_t body_bytes = 0;
    const auto length = received.find("Content-Length: ");
    // A match beyond the head is body text, not a header. With no such header the reply counts as
    // complete once its head ends.
    if (length != std::string::npos && length < head_end) {
        body_bytes = std::stoul(received.substr(length + 16));
    }
    // With the blank line found at 40 and a length of 5, the reply is complete from 49 bytes.
    return received.size() >= head_end + 4 + body_bytes;
}

}  // namespace

std::string RawConnection::read_reply(std::chrono::milliseconds limit, bool to_head) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string received;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left rounds down to 0 and counts as expired; a negative timeout
        // would make poll wait without end.
        if (left.count() <= 0) break;
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        const auto got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
        if (is_complete_reply(received, to_head)) break;
    }
    return received;
}

std::optional<std::string> RawConnection::read_until_closed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string received;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Running out of time discards what has arrived so far, unlike in the other two readers.
        if (left.count() <= 0) return std::nullopt;
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        const auto got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) return received;
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

std::pair<std::string, bool> RawConnection::read_for(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string received;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {received, false};
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return {received, false};
        const auto got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) return {received, true};
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

// Closes only the sending direction; the descriptor stays open for the readers until the
// destructor closes it.
void RawConnection::finish_sending() { ::shutdown(socket_, SHUT_WR); }
