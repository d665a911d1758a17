#!/usr/bin/env python3
"""Wake-ups a second of the whole game process (all its threads) on each screen that shows
nothing changing: the menu, Records, settings and a paused game. A wake-up is a context
switch of any of its threads, counted from /proc/PID/task/*/status over the measured span.

    python3 bench/wakeups.py build/nomnik [--seconds 5]

Starts its own Xvfb (no window manager) and a private copy of the program root; prints a table
and, with --json, one JSON object.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEIGHT = 768


def thread_switches(pid):
    """Voluntary and involuntary context switches of each thread of the process, by thread id."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                counts[task] = sum(int(line.split()[1]) for line in status
                                   if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return counts


def switches_during(pid, seconds):
    """Context switches of all threads over `seconds`. Read every 50 ms, which wakes nothing in
    the process; a thread that ends counts up to its last reading, one that starts from 0."""
    first = thread_switches(pid)
    last = dict(first)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(0.05)
        last.update(thread_switches(pid))
    return sum(count - first.get(task, 0) for task, count in last.items())


def start_xvfb(work):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as display:
        number = display.readline().strip()
    return xvfb, f":{number}"


def make_root(work):
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "logic"))
    for folder in ("images", "sounds", "config"):
        shutil.copytree(os.path.join(SOURCE, "src", folder), os.path.join(root, folder))
    shutil.copy(os.path.join(SOURCE, "src", "logic", "field"), os.path.join(root, "logic", "field"))
    return root


def find_window(env):
    for _ in range(400):
        found = subprocess.run(["xdotool", "search", "--name", "^Nomnik$"], capture_output=True, text=True, env=env)
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.05)
    raise SystemExit("no window named Nomnik")


def click(env, window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(HEIGHT - 1 - y), "click", "1"], env=env)


def key(env, window, name):
    subprocess.run(["xdotool", "key", "--window", window, name], env=env)


def rate(pid, seconds):
    time.sleep(1.0)  # the screen comes up, a clip ends
    return switches_during(pid, seconds) / seconds


def measure(binary, seconds):
    work = tempfile.mkdtemp(prefix="nomnik-wakeups.")
    xvfb = game = None
    try:
        xvfb, display = start_xvfb(work)
        root = make_root(work)
        env = dict(os.environ, DISPLAY=display, NOMNIK_ROOT=root)
        env.pop("WAYLAND_DISPLAY", None)
        game = subprocess.Popen([os.path.abspath(binary)], cwd=root, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        window = find_window(env)
        rates = {"menu": rate(game.pid, seconds)}
        click(env, window, 576, 334)  # Records
        rates["records"] = rate(game.pid, seconds)
        click(env, window, 1102, 743)  # Menu
        key(env, window, "2")
        rates["settings"] = rate(game.pid, seconds)
        key(env, window, "2")
        time.sleep(0.5)
        click(env, window, 576, 409)  # Start
        time.sleep(0.5)
        key(env, window, "Escape")
        rates["paused"] = rate(game.pid, seconds)
        return rates
    finally:
        for process in (game, xvfb):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    rates = measure(args.binary, args.seconds)
    if args.json:
        print(json.dumps(rates))
        return
    print(f"{'screen':<10} {'wake-ups/s':>10}   (target: at most 2)")
    for screen, value in rates.items():
        print(f"{screen:<10} {value:>10.1f}")


if __name__ == "__main__":
    sys.exit(main())
