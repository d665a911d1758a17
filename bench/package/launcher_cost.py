#!/usr/bin/env python3
"""The time launchers take before the program they start, measured with a program that exits
at once: a start through each launcher less a start of that program directly, medians of
starts taken in turns.

Usage: launcher_cost.py RUNS PROGRAM NAME=COMMAND... (COMMAND split on blanks). Prints one
JSON object: name -> median milliseconds over PROGRAM's own.
"""
import json
import statistics
import subprocess
import sys
import time


def start_ms(command):
    started = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.monotonic() - started) * 1000


def main():
    runs, program = int(sys.argv[1]), sys.argv[2]
    ways = [argument.split("=", 1) for argument in sys.argv[3:]]
    direct, samples = [], {name: [] for name, _ in ways}
    for _ in range(runs):
        direct.append(start_ms([program]))
        for name, command in ways:
            samples[name].append(start_ms(command.split()))
    floor = statistics.median(direct)
    print(json.dumps({name: statistics.median(values) - floor for name, values in samples.items()}))


if __name__ == "__main__":
    main()
