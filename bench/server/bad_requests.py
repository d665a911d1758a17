#!/usr/bin/env python3
"""Sends COUNT bad requests to a nomnik-scores on 127.0.0.1:PORT, each kind in turn and each on
a connection of its own, reading every reply (or the close) before the next.
usage: bad_requests.py PORT COUNT; prints how many got a reply and how many a bare close."""
import socket
import sys

BIG_HEAD = "GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n" + "".join(f"X-{i}: v\r\n" for i in range(100)) + "\r\n"
BAD = [
    b"GET /nomnik/api/scores\r\nHost: a\r\n\r\n",                                   # no version
    b"GET / HTTP/1.1\r\nHost: a\r\n\r\n",                                           # 404
    b"DELETE /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n",                        # 405
    b"BREW /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n",                          # 501
    b"GET /nomnik/api/scores HTTP/1.1\r\n\r\n",                                     # no Host
    b"POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n",                          # 411
    b"POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Length: 9\r\n\r\nnot json!",  # 400
    b"POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Length: 99999\r\n\r\n{",    # 413
    b"POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
    b"POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nExpect: 200-ok\r\nContent-Length: 2\r\n\r\n{}",  # 417
    BIG_HEAD.encode(),                                                              # 431
    b"GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nX: a\x00b\r\n\r\n",              # NUL in a value
    b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + bytes(range(256)),              # TLS hello
]


def exchange(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(request)
        connection.shutdown(socket.SHUT_WR)
        reply = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                return reply
            reply += chunk


def main():
    port, count = int(sys.argv[1]), int(sys.argv[2])
    replied = closed = 0
    for i in range(count):
        try:
            reply = exchange(port, BAD[i % len(BAD)])
        except ConnectionResetError:
            reply = b""
        if reply.startswith(b"HTTP/1.1 "):
            replied += 1
        else:
            closed += 1
    print(replied, closed)


if __name__ == "__main__":
    main()
