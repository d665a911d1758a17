#!/usr/bin/env python3
"""Play's CPU in each mode beside Classic: pairs of measure.py results (Classic, then Hunt),
measured back to back, and the median of their ratios against the 1.1 x target. The frames
presented show that both were play all along, not a result screen that sleeps."""
import json
import statistics
import sys

TARGET = 1.1


def load(path):
    with open(path) as data:
        return json.load(data)


def main(paths):
    rounds = [(load(classic), load(hunt)) for classic, hunt in zip(paths[::2], paths[1::2])]
    ratios = []
    for number, (classic, hunt) in enumerate(rounds, 1):
        ratio = hunt["cpu_percent"] / classic["cpu_percent"]
        ratios.append(ratio)
        print(f"CPU during 10 s of play, round {number}: Classic {classic['cpu_percent']:.2f}% "
              f"({classic['redraws_per_10s']} frames), Hunt {hunt['cpu_percent']:.2f}% "
              f"({hunt['redraws_per_10s']} frames) = {ratio:.2f}x")
    median = statistics.median(ratios)
    print(f"| {'measure':<34} | {'Classic':>9} | {'Hunt':>9} | {'ratio':>6} | {'target':<16} | {'':<6} |")
    print(f"|{'-' * 36}|{'-' * 11}|{'-' * 11}|{'-' * 8}|{'-' * 18}|{'-' * 8}|")
    classic = statistics.median(c["cpu_percent"] for c, _ in rounds)
    hunt = statistics.median(h["cpu_percent"] for _, h in rounds)
    print(f"| {'play CPU, median of ' + str(len(rounds)) + ' rounds':<34} | {classic:>8.2f}% | {hunt:>8.2f}% | "
          f"{median:>5.2f}x | {'<= ' + str(TARGET) + 'x Classic':<16} | {'ok' if median <= TARGET else 'MISSED':<6} |")


if __name__ == "__main__":
    main(sys.argv[1:])
