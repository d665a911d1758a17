#!/usr/bin/env python3
"""Prints the largest level's play against what every accepted level must reach."""
import json
import sys


def main(path, rows, columns):
    with open(path) as data:
        play = json.load(data)
    calls = play["timer_calls_per_10s"]
    checks = [(f"timer {timer} calls / 10 s", count, "600 +- 6", abs(count - 600) <= 6)
              for timer, count in calls.items()]
    checks += [
        ("longest gap between ticks", play["longest_timer_gap_ms"], "<= 33 ms", play["longest_timer_gap_ms"] <= 33),
        ("first frame after Start", play["first_frame_after_click_ms"], "<= 500 ms",
         play["first_frame_after_click_ms"] <= 500),
        ("peak RSS", play["peak_rss_mb"], "<= 100 MB", play["peak_rss_mb"] <= 100),
    ]
    print(f"level of {rows} x {columns} open cells")
    for name, value, target, ok in checks:
        print(f"| {name:<28} | {value:>9.1f} | {target:<10} | {'ok' if ok else 'MISSED':<6} |")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
