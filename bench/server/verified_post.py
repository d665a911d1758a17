#!/usr/bin/env python3
"""CPU of nomnik-scores per POST with a replay it plays again (--verify-replays) beside the
same POSTs to a service that does not verify: user + system time of the service process over
N sequential POSTs on SQLite, divided by N. The replay is a whole game of the replay tool's
scripted player on the shipped level; its length is printed with the rows.

usage: bench/server/verified_post.py BUILD_DIR [N]"""
import json, os, socket, subprocess, sys, tempfile, time, urllib.request

build = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
level = os.path.join(source, "src", "logic", "field")
ticks_per_second = os.sysconf("SC_CLK_TCK")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks_per_second


def post(url, body):
    request = urllib.request.Request(url, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        if reply.status != 200:
            raise RuntimeError(f"POST answered {reply.status}")


# Every POST comes from one address: the per-client limit is off, as in the other POST rows.
def cpu_per_post(work, flags, body):
    port = free_port()
    service = subprocess.Popen([os.path.join(build, "nomnik-scores"), "--port", str(port), "--db",
                                os.path.join(work, f"{port}.db"), "--post-rate", "0"] + flags,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/nomnik/api/scores"
    try:
        for _ in range(100):
            try:
                urllib.request.urlopen(url, timeout=1).read()
                break
            except OSError:
                time.sleep(0.05)
        post(url, body)  # warm-up: the first POST opens what later ones reuse
        before = cpu_seconds(service.pid)
        for i in range(count):
            post(url, dict(body, name=f"P{i}"))
        return (cpu_seconds(service.pid) - before) / count
    finally:
        service.terminate()
        service.wait()


with tempfile.TemporaryDirectory() as work:
    prefix = os.path.join(work, "game")
    subprocess.run([os.path.join(build, "nomnik-replay-tool"), "record", level, "11", "12", prefix],
                   check=True, stdout=subprocess.DEVNULL)
    with open(prefix + ".replay") as file:
        replay = file.read()
    score = int(replay.split("\nscore ")[1].split("\n")[0])
    ticks = int(replay.split("\nticks ")[1].split("\n")[0])
    verified = cpu_per_post(work, ["--verify-replays"], {"name": "P", "score": score, "replay": replay})
    plain = cpu_per_post(work, [], {"name": "P", "score": score})

print(f"\nnomnik-scores CPU per POST on SQLite, {count} sequential POSTs each "
      f"(a game of {ticks} ticks, {len(replay)} bytes of replay)")
print(f"{'POST with a replay, --verify-replays':<46} {verified * 1000:10.2f} ms")
print(f"{'POST without a replay, no verification':<46} {plain * 1000:10.2f} ms")
