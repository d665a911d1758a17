#!/usr/bin/env python3
"""Measures one program in a real window: startup, CPU, frame times, timer calls, peak RSS.

Used by bench/run.sh; prints one JSON object. The program writes its frame and timer records
to the file named by NOMNIK_FRAME_STATS when its window closes.
"""
import argparse
import json
import os
import signal
import statistics
import subprocess
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# D runs the player right along row 10 to the wall at column 5; W and D then only turn its
# picture there (walls above and to the right), a cell that no ghost passes on its way home,
# so the 10 s are play and not a lost game's result screen.
KEYS = ["d", "w"]


class ProcessCpu:
    """CPU seconds of a process and all its threads, ended ones included. Read in nanoseconds
    from a cgroup of its own where this machine lets us make one (cgroup v1 cpuacct, or cgroup
    v2); otherwise from /proc/PID/stat in clock ticks, where a 10 s reading of a 1.5 % load is
    15 +- 1 ticks."""

    def __init__(self, pid):
        self.pid, self.group, self.clock = pid, None, "ticks"
        with open("/proc/mounts") as mounts:
            for line in mounts:
                _, mount, kind, options = line.split()[:4]
                if kind == "cgroup" and "cpuacct" in options.split(","):
                    self._join(os.path.join(mount, f"nomnik-bench-{pid}"), "cpuacct")
                    return
                if kind == "cgroup2":
                    self._join(os.path.join(mount, f"nomnik-bench-{pid}"), "cgroup2")
                    return

    def _join(self, group, clock):
        try:
            os.mkdir(group)
            self.group = group
            with open(os.path.join(group, "cgroup.procs"), "w") as procs:
                procs.write(str(self.pid))
            self.clock = clock
            self.seconds()
        except OSError:
            self.close()
            self.group, self.clock = None, "ticks"

    def seconds(self):
        if self.clock == "cpuacct":
            with open(os.path.join(self.group, "cpuacct.usage")) as usage:
                return int(usage.read()) / 1e9
        if self.clock == "cgroup2":
            with open(os.path.join(self.group, "cpu.stat")) as stat:
                return next(int(line.split()[1]) for line in stat if line.startswith("usage_usec")) / 1e6
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def close(self):
        """After the process has ended: its cgroup is empty and can go."""
        if self.group:
            try:
                os.rmdir(self.group)
            except OSError:
                pass


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def find_window(process, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "^Nomnik$"], capture_output=True, text=True)
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.02)
    status = process.poll()
    if status is None:
        process.kill()  # nothing else would stop it
    display = subprocess.run(["xdpyinfo"], capture_output=True, text=True)
    answer = (display.stdout or display.stderr).splitlines()[:1]
    raise SystemExit(f"no window named Nomnik: the program {'is running' if status is None else f'ended with {status}'};"
                     f" DISPLAY={os.environ.get('DISPLAY')} answers: {answer}")


def read_stats(path):
    """Frames as (start, seconds, CPU seconds), timer calls as (time, timer)."""
    frames, timers = [], []
    with open(path) as records:
        for line in records:
            kind, at, *values = line.split()
            if kind == "frame":
                frames.append((float(at), float(values[0]), float(values[1])))
            else:
                timers.append((float(at), float(values[0])))
    return frames, timers


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else float("nan")


def longest_gap_ms(timers, start, end):
    """The longest time between two calls of the same timer inside [start, end]."""
    last, longest = {}, 0.0
    for at, timer in timers:
        if not start <= at <= end:
            continue
        if timer in last:
            longest = max(longest, at - last[timer])
        last[timer] = at
    return longest * 1000


def launch(binary, stats_path, cwd):
    env = dict(os.environ, NOMNIK_FRAME_STATS=stats_path)
    started = time.monotonic()
    process = subprocess.Popen([os.path.abspath(binary)], cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, started


def stop(process):
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=20)


def startup_ms(binary, cwd, runs):
    """Median time from spawning the process to the end of its first presented frame."""
    samples = []
    for _ in range(runs):
        with tempfile.NamedTemporaryFile(suffix=".stats") as stats:
            process, started = launch(binary, stats.name, cwd)
            # On a busy machine the first frame can take longer than any fixed pause.
            find_window(process)
            time.sleep(1.0)
            stop(process)
            frames, _ = read_stats(stats.name)
            first_started, first_seconds, _ = frames[0]
            samples.append((first_started + first_seconds - started) * 1000)
    return statistics.median(samples)


PICTURE = (1152, 768)  # the game's own picture size; windows show it scaled to fit, centred


def window_point(window, x, y):
    """Game coordinates (origin bottom-left) to the window's pixels, however it is scaled."""
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True)
    geometry = dict(line.split("=", 1) for line in shell.stdout.split())
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    scale = min(width / PICTURE[0], height / PICTURE[1])
    left = (width - int(PICTURE[0] * scale)) // 2 if width / PICTURE[0] > scale else 0
    top = (height - int(PICTURE[1] * scale)) // 2 if height / PICTURE[1] > scale else 0
    return str(int(left + (x + 0.5) * scale)), str(int(top + (PICTURE[1] - 1 - y + 0.5) * scale))


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, *window_point(window, x, y), "click", "1"])


def key(window, name):
    subprocess.run(["xdotool", "key", "--window", window, name])


def fullscreen_key(window):
    """The window manager grants fullscreen only to the window with the focus."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window])
    subprocess.run(["xdotool", "key", "F11"])
    time.sleep(0.6)


def session(window, fullscreen):
    """Start a game, play, back to the menu, Records, back, and F11 both ways: every kind of
    whole picture a player sees. A fullscreen session starts and ends with F11 instead."""
    steps = [lambda: fullscreen_key(window)] if fullscreen else []
    steps += [lambda: click(window, 576, 409)]  # Start
    steps += [lambda name=KEYS[i % len(KEYS)]: key(window, name) for i in range(8)]
    steps += [lambda: click(window, 1102, 743),  # Menu
              lambda: click(window, 576, 334),   # Records
              lambda: click(window, 1102, 743),  # Menu
              lambda: fullscreen_key(window)]
    if not fullscreen:
        steps += [lambda: fullscreen_key(window)]
    for step in steps:
        step()
        time.sleep(0.4)


def measure(binary, cwd, mode, seconds):
    with tempfile.NamedTemporaryFile(suffix=".stats") as stats:
        process, _ = launch(binary, stats.name, cwd)
        cpu = ProcessCpu(process.pid)
        window = find_window(process)
        time.sleep(1.0)  # let the menu come up before clicking on it
        clicked = time.monotonic()
        if mode == "play":
            # Start on the menu, then steer for the whole window of measurement.
            subprocess.run(["xdotool", "mousemove", "--window", window, "576", str(767 - 409), "click", "1"])
        elif mode == "settings":
            subprocess.run(["xdotool", "key", "--window", window, "2"])
        elif mode == "records":
            subprocess.run(["xdotool", "mousemove", "--window", window, "576", str(767 - 334), "click", "1"])
        time.sleep(1.0)
        cpu_before, window_start = cpu.seconds(), time.monotonic()
        if mode in ("session", "fullscreen-session"):
            session(window, mode == "fullscreen-session")
        elif mode == "play":
            presses = 0
            while time.monotonic() - window_start < seconds:
                subprocess.run(["xdotool", "key", "--window", window, KEYS[presses % len(KEYS)]])
                presses += 1
                time.sleep(0.25)
        else:
            time.sleep(seconds)
        cpu_after, window_end = cpu.seconds(), time.monotonic()
        rss = peak_rss_mb(process.pid)
        stop(process)
        cpu.close()
        frames, timers = read_stats(stats.name)

    span = window_end - window_start
    durations = [seconds * 1000 for at, seconds, _ in frames if window_start <= at <= window_end]
    cpu_durations = [cpu * 1000 for at, _, cpu in frames if window_start <= at <= window_end]
    calls = {}
    for at, timer in timers:
        if window_start <= at <= window_end:
            calls[int(timer)] = calls.get(int(timer), 0) + 1
    per_ten_seconds = {timer: round(count * 10 / span) for timer, count in sorted(calls.items())}
    # The game's first frame: from the click on Start to the end of the first frame after it.
    first_frame = [at + seconds for at, seconds, _ in frames if at >= clicked]
    return {
        "first_frame_after_click_ms": (first_frame[0] - clicked) * 1000 if first_frame else float("nan"),
        "longest_timer_gap_ms": longest_gap_ms(timers, window_start, window_end),
        "cpu_percent": 100 * (cpu_after - cpu_before) / span,
        "cpu_clock": cpu.clock,
        "frame_mean_ms": statistics.fmean(durations) if durations else float("nan"),
        "frame_p99_ms": percentile(durations, 0.99),
        "frame_worst_ms": max(durations) if durations else float("nan"),
        # What the frames cost the game's own thread, whatever else the machine is doing.
        "frame_cpu_p99_ms": percentile(cpu_durations, 0.99),
        "frame_cpu_worst_ms": max(cpu_durations) if cpu_durations else float("nan"),
        "frames": len(durations),
        "redraws_per_10s": round(len(durations) * 10 / span),
        "timer_calls_per_10s": per_ten_seconds,
        "peak_rss_mb": rss,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--cwd", default=".")
    parser.add_argument("--mode", choices=["idle", "settings", "records", "play", "session", "fullscreen-session"], default="idle")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--startup-runs", type=int, default=3)
    args = parser.parse_args()
    result = measure(args.binary, args.cwd, args.mode, args.seconds)
    if args.startup_runs:
        result["startup_ms"] = startup_ms(args.binary, args.cwd, args.startup_runs)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
