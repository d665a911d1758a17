#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

// A bare TCP connection to 127.0.0.1, for requests no HTTP client would send: half-sent
// requests, stalls, bodies in pieces.
class RawConnection {
public:
    // From `source` (another loopback address such as 127.0.0.2) when given.
    explicit RawConnection(int port, const std::string& source = "");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return socket_ >= 0; }
    void send(const std::string& bytes);
    // One reply: its head and a body of Content-Length bytes (none for a reply to HEAD), or
    // whatever came before the server closed the connection or `limit` passed.
    std::string read_reply(std::chrono::milliseconds limit, bool to_head = false);
    // Everything until the server closes the connection; nullopt when it is still open after `limit`.
    std::optional<std::string> read_until_closed(std::chrono::milliseconds limit);
    // Everything that arrives within `limit` or until the server closes the connection, and whether it did.
    std::pair<std::string, bool> read_for(std::chrono::milliseconds limit);
    // Half-closes: the server sees the end of the request stream, the reply can still come.
    void finish_sending();

private:
    int socket_ = -1;
};
