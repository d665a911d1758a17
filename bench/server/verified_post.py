#!/usr/bin/env python3
"""CPU of nomnik-scores per checked POST (a game it issued, its replay played again) beside the
same POSTs to a service that checks nothing (--accept-unverified): user + system time of the
service process over N sequential POSTs on SQLite, divided by N, and the checked POSTs a second
that one core makes of it. Each replay is a whole game of the replay tool's scripted player on
the shipped level, on a game the service issued; the mean length is printed with the rows.

usage: bench/server/verified_post.py BUILD_DIR [N]"""
import json, os, socket, subprocess, sys, tempfile, time, urllib.request

from process_stats import cpu_seconds, free_port

build = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
level = os.path.join(source, "src", "logic", "field")


def post(url, body):
    request = urllib.request.Request(url, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        if reply.status != 200:
            raise RuntimeError(f"POST answered {reply.status}")


def post_json(url, body):
    request = urllib.request.Request(url, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read())


def start(work, flags):
    port = free_port()
    # Every POST comes from one address: the per-client limits are off.
    service = subprocess.Popen([os.path.join(build, "nomnik-scores"), "--port", str(port), "--db",
                                os.path.join(work, f"{port}.db"), "--post-rate", "0", "--tick-rate", "0"] + flags,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/nomnik/api"
    for _ in range(100):
        try:
            urllib.request.urlopen(url + "/scores", timeout=1).read()
            break
        except OSError:
            time.sleep(0.05)
    return service, url


def cpu_per_post(service, url, bodies):
    post(url + "/scores", bodies[0])  # warm-up: the first POST opens what later ones reuse
    before = cpu_seconds(service.pid)
    for body in bodies[1:]:
        post(url + "/scores", body)
    return (cpu_seconds(service.pid) - before) / (len(bodies) - 1)


# The games are issued and recorded first; the POSTs wait until the longest could have been played.
def games(work, url, count):
    bodies, longest, total_ticks, total_bytes = [], 0, 0, 0
    for i in range(count):
        game = post_json(url + "/games", {})
        prefix = os.path.join(work, f"game{i}")
        subprocess.run([os.path.join(build, "nomnik-replay-tool"), "record", level, str(int(game["seed"], 16)),
                        str(i + 1), prefix], check=True, stdout=subprocess.DEVNULL)
        with open(prefix + ".replay") as file:
            replay = file.read().replace("\ngame -\n", f"\ngame {game['game']}\n")
        score = int(replay.split("\nscore ")[1].split("\n")[0])
        ticks = int(replay.split("\nticks ")[1].split("\n")[0])
        longest, total_ticks, total_bytes = max(longest, ticks), total_ticks + ticks, total_bytes + len(replay)
        bodies.append({"name": f"P{i}", "score": score, "replay": replay})
    return bodies, longest, total_ticks / count, total_bytes / count


with tempfile.TemporaryDirectory() as work:
    service, url = start(work, [])
    try:
        bodies, longest, ticks, size = games(work, url, count + 1)
        time.sleep(longest / 60 + 0.5)
        verified = cpu_per_post(service, url, bodies)
    finally:
        service.terminate()
        service.wait()
    service, url = start(work, ["--accept-unverified"])
    try:
        plain = cpu_per_post(service, url, [{"name": f"P{i}", "score": 1} for i in range(count + 1)])
    finally:
        service.terminate()
        service.wait()

print(f"\nnomnik-scores CPU per POST on SQLite, {count} sequential POSTs each "
      f"(games of {ticks:.0f} ticks and {size:.0f} bytes of replay on average)")
print(f"{'POST of a checked game':<46} {verified * 1000:10.2f} ms  ({1 / verified:.0f} a second per core)")
print(f"{'POST without a replay, --accept-unverified':<46} {plain * 1000:10.2f} ms")
