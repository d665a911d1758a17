#!/usr/bin/env python3
"""Health latency of nomnik-scores (SQLite, as shipped: every score checked) while a flood of long
games waits to be checked: ADDRESSES clients on loopback addresses of their own (127.0.x.y) post
PER_ADDRESS games each at once, every game IDLE ticks of standing still and then a sweep of the
quick corridor level (nomnik_bench_long_games: valid games under the service's own key, dated as
long ago as they take to play). Meanwhile one client polls /nomnik/api/health on a keep-alive
connection; the table gives its latency alone and beside the flood, the worst beside its target.

usage: bench/server/replay_flood.py BUILD_DIR [ADDRESSES [PER_ADDRESS [IDLE_TICKS]]]"""
import http.client, json, multiprocessing, os, resource, selectors, socket, subprocess, sys, tempfile, time

from process_stats import cpu_seconds, free_port

build = sys.argv[1]
addresses = int(sys.argv[2]) if len(sys.argv) > 2 else 400
per_address = int(sys.argv[3]) if len(sys.argv) > 3 else 3
# About 18 minutes of play with the sweep: three of them fit one client's budget of checked ticks.
idle = int(sys.argv[4]) if len(sys.argv) > 4 else 66000
TARGET_MS = 200
BASELINE_SECONDS = 2


def source(client):
    return f"127.0.{1 + client // 250}.{1 + client % 250}"


def request(body):
    data = json.dumps(body).encode()
    return (b"POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nConnection: close\r\n"
            b"Content-Length: " + str(len(data)).encode() + b"\r\n\r\n" + data)


def flood(port, bodies, sent, done, results):
    """Every POST sent at once, each from its client's address; the replies read as they come."""
    # A socket each: more than the usual soft limit of open files.
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    selector = selectors.DefaultSelector()
    replies = {}
    for i, body in enumerate(bodies):
        s = socket.socket()
        s.bind((source(i // per_address), 0))
        s.connect(("127.0.0.1", port))
        s.sendall(request(body))
        s.setblocking(False)
        selector.register(s, selectors.EVENT_READ, i)
        replies[i] = b""
    started = time.monotonic()
    sent.set()
    open_count = len(bodies)
    while open_count:
        for key, _ in selector.select(timeout=60):
            chunk = key.fileobj.recv(65536)
            if chunk:
                replies[key.data] += chunk
                continue
            selector.unregister(key.fileobj)
            key.fileobj.close()
            open_count -= 1
    done.set()
    statuses = {}
    for reply in replies.values():
        status = reply[9:12].decode() if reply.startswith(b"HTTP/1.1 ") else "none"
        statuses[status] = statuses.get(status, 0) + 1
    results.send((statuses, time.monotonic() - started))


def poll_health(port, until):
    """Latencies in ms of health checks one after another until `until()` is true."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    latencies, failures = [], 0
    while not until():
        start = time.perf_counter()
        connection.request("GET", "/nomnik/api/health")
        reply = connection.getresponse()
        reply.read()
        latencies.append((time.perf_counter() - start) * 1000)
        failures += reply.status != 200
        time.sleep(0.005)
    connection.close()
    return latencies, failures


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else 0.0


with tempfile.TemporaryDirectory() as work:
    db, level = os.path.join(work, "flood.db"), os.path.join(work, "quick.level")
    print(f"making {addresses * per_address} long games", file=sys.stderr)
    made = subprocess.run([os.path.join(build, "bench", "server", "nomnik_bench_long_games"), db, level,
                           str(addresses * per_address), str(idle)], check=True, capture_output=True, text=True)
    bodies = [json.loads(line) for line in made.stdout.splitlines()]
    mean_ticks = sum(body.pop("ticks") for body in bodies) / len(bodies)

    port = free_port()
    service = subprocess.Popen([os.path.join(build, "nomnik-scores"), "--port", str(port), "--db", db,
                                "--level", level, "--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            try:
                probe = http.client.HTTPConnection("127.0.0.1", port, timeout=1)
                probe.request("GET", "/nomnik/api/health")
                if probe.getresponse().status == 200:
                    break
            except OSError:
                pass
            time.sleep(0.05)
        deadline = time.monotonic() + BASELINE_SECONDS
        alone, alone_failures = poll_health(port, lambda: time.monotonic() > deadline)

        print(f"flooding with {len(bodies)} checks of {mean_ticks:.0f} ticks from {addresses} addresses", file=sys.stderr)
        sent, done = multiprocessing.Event(), multiprocessing.Event()
        results, child_end = multiprocessing.Pipe(duplex=False)
        sender = multiprocessing.Process(target=flood, args=(port, bodies, sent, done, child_end))
        sender.start()
        sent.wait()
        cpu_before = cpu_seconds(service.pid)
        beside, beside_failures = poll_health(port, done.is_set)
        statuses, flood_seconds = results.recv()
        sender.join()
        flood_cpu = cpu_seconds(service.pid) - cpu_before
    finally:
        service.terminate()
        service.wait()

row = "{:<46} {:>8} {:>8} {:>8} {:>8} {:>8}".format
print(f"\nnomnik-scores health checks beside {len(bodies)} checked POSTs sent at once ({addresses} addresses, "
      f"{per_address} each; games of {mean_ticks:.0f} ticks, {mean_ticks / 3600:.1f} minutes of play)")
print(f"the flood: answered within {flood_seconds:.1f} s, {flood_cpu:.1f} CPU-s of the service; statuses "
      + ", ".join(f"{status}: {count}" for status, count in sorted(statuses.items())))
print(row("measure", "checks", "p50 ms", "p99 ms", "max ms", "not 200"))
print(row("health alone", len(alone), f"{percentile(alone, 0.5):.2f}", f"{percentile(alone, 0.99):.2f}",
          f"{max(alone, default=0):.2f}", alone_failures))
print(row("health beside the flood", len(beside), f"{percentile(beside, 0.5):.2f}", f"{percentile(beside, 0.99):.2f}",
          f"{max(beside, default=0):.2f}", beside_failures))
worst = max(beside, default=0)
verdict = "ok" if worst <= TARGET_MS and beside_failures == 0 else "ABOVE_TARGET"
print(f"{'health beside the flood, worst (ms)':<46} {worst:12.2f}   target <= {TARGET_MS} ms, all 200  {verdict}")
