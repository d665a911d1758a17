"""Clients that send all but the end of the largest body and stall, in rounds, from several
loopback addresses: prints the service's resident memory (KB) before the first round, at the
highest peak, and after the last round's clients have gone, and how many bodies it refused.
usage: stalled_bodies.py PORT PID CONNECTIONS ROUNDS"""
import socket
import sys
import time

DECLARED = 131072
SENT = 130000
PER_ADDRESS = 250  # under the service's cap of 256 connections per client


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def one_round(port, pid, connections):
    head = (f"POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n"
            f"Content-Length: {DECLARED}\r\n\r\n").encode()
    body = b" " * SENT
    held, refused, peak = [], 0, 0
    for i in range(connections):
        s = socket.socket()
        s.bind((f"127.0.1.{i // PER_ADDRESS + 1}", 0))
        s.settimeout(2)
        try:
            s.connect(("127.0.0.1", port))
            s.sendall(head + body)
        except OSError:
            refused += 1
            s.close()
            continue
        held.append(s)
        if i % 100 == 0:
            peak = max(peak, resident_kb(pid))
    for _ in range(5):
        peak = max(peak, resident_kb(pid))
        time.sleep(0.1)
    for s in held:
        s.setblocking(False)
        try:
            if s.recv(16).startswith(b"HTTP/1.1 503"):
                refused += 1
        except OSError:
            pass
        s.close()
    return peak, refused


def main():
    port, pid, connections, rounds = (int(a) for a in sys.argv[1:5])
    before = resident_kb(pid)
    peak, refused = 0, 0
    for _ in range(rounds):
        round_peak, round_refused = one_round(port, pid, connections)
        peak, refused = max(peak, round_peak), refused + round_refused
        time.sleep(1.5)
    print(before, peak, resident_kb(pid), refused)


main()
