#!/usr/bin/env python3
"""Prints the whole-process benchmark table: the game beside the floor, with ratios and targets."""
import json
import math
import re
import statistics
import sys


def load(path):
    with open(path) as data:
        return json.load(data)


def row(name, floor, game, unit, target, ok):
    ratio = f"{game / floor:.2f}x" if floor and not math.isnan(game) else "-"
    verdict = "ok" if ok else "MISSED"
    game_text = f"{game:>9.2f}" if not math.isnan(game) else f"{'none':>9}"
    print(f"| {name:<28} | {floor:>9.2f} {unit:<3} | {game_text} {unit:<3} | {ratio:>7} | {target:<28} | {verdict:<6} |")


def main(floor_path, menu_path, settings_path, records_path, play_path, soak_path, surface_floor_path,
         *session_paths):
    floor, play = load(floor_path), load(play_path)
    idle = {"menu": load(menu_path), "settings": load(settings_path), "records": load(records_path)}
    menu = idle["menu"]
    with open(soak_path) as soak_file:
        soak = soak_file.read().strip()
    growth_kb = int(re.search(r"growth (-?\d+) kB", soak).group(1))

    print(f"| {'measure':<28} | {'floor':>13} | {'game':>13} | {'ratio':>7} | {'target':<28} | {'':<6} |")
    print(f"|{'-' * 30}|{'-' * 15}|{'-' * 15}|{'-' * 9}|{'-' * 30}|{'-' * 8}|")
    row("startup to first frame", floor["startup_ms"], menu["startup_ms"], "ms", "<= 1.15x floor",
        menu["startup_ms"] <= 1.15 * floor["startup_ms"])
    for screen, result in idle.items():
        row(f"CPU idle on the {screen}", floor["cpu_percent"], result["cpu_percent"], "%", "<= 0.5x floor",
            result["cpu_percent"] <= 0.5 * floor["cpu_percent"])
    # An idle screen presents no frame at all once it is up: its frame rows may be empty.
    row("menu frames presented / 10 s", floor["redraws_per_10s"], menu["redraws_per_10s"], "", "(recorded)", True)
    row("peak RSS on the menu", floor["peak_rss_mb"], menu["peak_rss_mb"], "MB", "<= floor + 20 MB",
        menu["peak_rss_mb"] <= floor["peak_rss_mb"] + 20)
    row("CPU during 10 s of play", floor["cpu_percent"], play["cpu_percent"], "%", "<= 2.0x floor",
        play["cpu_percent"] <= 2.0 * floor["cpu_percent"])
    row("game frame, mean", floor["frame_mean_ms"], play["frame_mean_ms"], "ms", "<= 1.5x floor",
        play["frame_mean_ms"] <= 1.5 * floor["frame_mean_ms"])
    row("game frame, p99", floor["frame_p99_ms"], play["frame_p99_ms"], "ms", "(recorded)", True)
    row("peak RSS in play", floor["peak_rss_mb"], play["peak_rss_mb"], "MB", "<= floor + 20 MB",
        play["peak_rss_mb"] <= floor["peak_rss_mb"] + 20)
    print()
    calls = play["timer_calls_per_10s"]
    # Timer 1 is the application's own tick; the game's tick comes after it.
    game_timers = {timer: count for timer, count in calls.items() if timer != "1"}
    steady = all(abs(count - 600) <= 6 for count in calls.values()) and len(game_timers) >= 1
    print(f"timer calls in 10 s of play (600 +- 6 each): {game_timers} (application tick: {calls.get('1')})"
          f" {'ok' if steady else 'MISSED'}")
    print(f"frames presented in 10 s of play (<= 600, none skipped): {play['redraws_per_10s']}")
    print(f"{soak} (flat: |growth| <= 1024 kB: {'ok' if abs(growth_kb) <= 1024 else 'MISSED'})")
    print_beside_surface_floor(load(surface_floor_path), menu, play)
    if session_paths:
        windowed, fullscreen, fullscreen_floor, dirty_floor = (load(path) for path in session_paths[:4])
        print_sessions(windowed, fullscreen, fullscreen_floor)
        rounds = [(play, dirty_floor)] + [(load(game), load(bare)) for game, bare in
                                          zip(session_paths[4::2], session_paths[5::2])]
        print_play_beside_dirty_floor(rounds)


def print_play_beside_dirty_floor(rounds):
    """Play's CPU beside a bare window that moves five sprite boxes and sends only those, round
    by round (each pair back to back); the median ratio is judged."""
    ratios = [game["cpu_percent"] / bare["cpu_percent"] for game, bare in rounds]
    for number, ((game, bare), ratio) in enumerate(zip(rounds, ratios), 1):
        print(f"CPU during 10 s of play beside a bare window moving five sprite boxes, round {number}: "
              f"{game['cpu_percent']:.2f}% / {bare['cpu_percent']:.2f}% = {ratio:.2f}x")
    median = statistics.median(ratios)
    print(f"  median of {len(ratios)} rounds: {median:.2f}x (<= 1.5x: {'ok' if median <= 1.5 else 'MISSED'})")


def print_beside_surface_floor(floor, menu, play):
    """The game beside a bare window that fills and sends its whole surface at 60 Hz: what
    drawing without a GPU costs at the least. Recorded, no targets."""
    print()
    print("beside the bare window surface filled and sent whole at 60 Hz (recorded):")
    print(f"| {'measure':<28} | {'floor':>13} | {'game':>13} | {'ratio':>7} |")
    print(f"|{'-' * 30}|{'-' * 15}|{'-' * 15}|{'-' * 9}|")
    for name, floor_value, game_value, unit in (
        ("startup to first frame", floor["startup_ms"], menu["startup_ms"], "ms"),
        ("CPU during 10 s of play", floor["cpu_percent"], play["cpu_percent"], "%"),
        ("game frame, mean", floor["frame_mean_ms"], play["frame_mean_ms"], "ms"),
        ("peak RSS in play", floor["peak_rss_mb"], play["peak_rss_mb"], "MB"),
    ):
        print(f"| {name:<28} | {floor_value:>9.2f} {unit:<3} | {game_value:>9.2f} {unit:<3} | "
              f"{game_value / floor_value:>6.2f}x |")


def print_sessions(windowed, fullscreen, fullscreen_floor):
    """A scripted session (Start, play, Menu, Records, Menu, F11) in a window and fullscreen at
    3840 x 2160: every frame, whole pictures included, within a 60 Hz frame. Wall-clock frames
    stretch on a busy machine; the CPU columns are what the frames cost the drawing thread."""
    print()
    print("scripted session: Start, play, Menu, Records, Menu, F11 (no frame over 16.7 ms):")
    print(f"| {'screen':<34} | {'frames':>6} | {'worst':>8} | {'p99':>8} | {'worst CPU':>9} | {'p99 CPU':>8} "
          f"| {'CPU':>6} | {'':<6} |")
    print(f"|{'-' * 36}|{'-' * 8}|{'-' * 10}|{'-' * 10}|{'-' * 11}|{'-' * 10}|{'-' * 8}|{'-' * 8}|")
    for name, result in (("1152 x 768 window", windowed), ("3840 x 2160 fullscreen (evilwm)", fullscreen),
                         ("bare surface, 3840 x 2160 at 60 Hz", fullscreen_floor)):
        worst = result["frame_worst_ms"]
        verdict = "ok" if worst <= 16.7 else "MISSED"
        print(f"| {name:<34} | {result['frames']:>6} | {worst:>5.1f} ms | {result['frame_p99_ms']:>5.1f} ms | "
              f"{result['frame_cpu_worst_ms']:>6.1f} ms | {result['frame_cpu_p99_ms']:>5.1f} ms | "
              f"{result['cpu_percent']:>5.1f}% | {verdict:<6} |")


if __name__ == "__main__":
    main(*sys.argv[1:])
