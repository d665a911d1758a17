#!/usr/bin/env python3
"""Start-up to first frame of several ways of starting the game, taken in turns.

Usage: startup.py RUNS NAME=COMMAND... (COMMAND split on blanks). Each start runs in a
session of its own, so that a launcher and the game it starts are stopped together. Prints
one JSON object: name -> median milliseconds.
"""
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def first_frame_ms(command):
    with tempfile.NamedTemporaryFile(suffix=".stats") as stats:
        env = dict(os.environ, NOMNIK_FRAME_STATS=stats.name)
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "search", "--sync", "--name", "^Nomnik$"], timeout=30, capture_output=True)
        time.sleep(1.0)
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=20)
        # The game may be a launcher's child: it writes its records as it exits, maybe later.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(stats.name) as records:
                for line in records:
                    # "frame START SECONDS CPU" or "timer AT ID"
                    kind, at, *values = line.split()
                    if kind == "frame":
                        return (float(at) + float(values[0]) - started) * 1000
            time.sleep(0.1)
    raise SystemExit(f"no frame from {command}")


def main():
    runs = int(sys.argv[1])
    ways = [argument.split("=", 1) for argument in sys.argv[2:]]
    samples = {name: [] for name, _ in ways}
    for _ in range(runs):
        for name, command in ways:
            samples[name].append(first_frame_ms(command.split()))
    print(json.dumps({name: statistics.median(values) for name, values in samples.items()}))


if __name__ == "__main__":
    main()
