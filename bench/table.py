#!/usr/bin/env python3
"""Prints the whole-process benchmark table: the game beside the floor, with ratios and targets."""
import json
import re
import sys


def load(path):
    with open(path) as data:
        return json.load(data)


def row(name, floor, game, unit, target, ok):
    ratio = f"{game / floor:.2f}x" if floor else "-"
    verdict = "ok" if ok else "MISSED"
    print(f"| {name:<28} | {floor:>9.2f} {unit:<3} | {game:>9.2f} {unit:<3} | {ratio:>7} | {target:<28} | {verdict:<6} |")


def main(floor_path, menu_path, play_path, soak_path):
    floor, menu, play = load(floor_path), load(menu_path), load(play_path)
    with open(soak_path) as soak_file:
        soak = soak_file.read().strip()
    growth_kb = int(re.search(r"growth (-?\d+) kB", soak).group(1))

    print(f"| {'measure':<28} | {'floor':>13} | {'game':>13} | {'ratio':>7} | {'target':<28} | {'':<6} |")
    print(f"|{'-' * 30}|{'-' * 15}|{'-' * 15}|{'-' * 9}|{'-' * 30}|{'-' * 8}|")
    row("startup to first frame", floor["startup_ms"], menu["startup_ms"], "ms", "<= 1.15x floor",
        menu["startup_ms"] <= 1.15 * floor["startup_ms"])
    row("CPU idle on the menu", floor["cpu_percent"], menu["cpu_percent"], "%", "<= 1.5x floor",
        menu["cpu_percent"] <= 1.5 * floor["cpu_percent"])
    row("menu frame, mean", floor["frame_mean_ms"], menu["frame_mean_ms"], "ms", "(recorded)", True)
    row("menu frame, p99", floor["frame_p99_ms"], menu["frame_p99_ms"], "ms", "(recorded)", True)
    row("peak RSS on the menu", floor["peak_rss_mb"], menu["peak_rss_mb"], "MB", "<= floor + 20 MB",
        menu["peak_rss_mb"] <= floor["peak_rss_mb"] + 20)
    row("CPU during 10 s of play", floor["cpu_percent"], play["cpu_percent"], "%", "<= 2.5x floor",
        play["cpu_percent"] <= 2.5 * floor["cpu_percent"])
    row("game frame, mean", floor["frame_mean_ms"], play["frame_mean_ms"], "ms", "<= 2x floor",
        play["frame_mean_ms"] <= 2 * floor["frame_mean_ms"])
    row("game frame, p99", floor["frame_p99_ms"], play["frame_p99_ms"], "ms", "(recorded)", True)
    row("peak RSS in play", floor["peak_rss_mb"], play["peak_rss_mb"], "MB", "<= floor + 25 MB",
        play["peak_rss_mb"] <= floor["peak_rss_mb"] + 25)
    print()
    calls = play["timer_calls_per_10s"]
    # Timer 1 is the application's own tick; the game's two come after it.
    game_timers = {timer: count for timer, count in calls.items() if timer != "1"}
    print(f"timer calls in 10 s of play (600 +- 6 each): {game_timers} (application tick: {calls.get('1')})")
    print(f"redraws in 10 s of play (<= 600): {play['redraws_per_10s']}")
    print(f"{soak} (flat: |growth| <= 1024 kB: {'ok' if abs(growth_kb) <= 1024 else 'MISSED'})")


if __name__ == "__main__":
    main(*sys.argv[1:5])
