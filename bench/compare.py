#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Times commands alternately in one session and prints their medians.

Usage: compare.py [--rounds R] [--runs N] [--warmup W] DIR LABEL=COMMAND...

Every command runs in DIR with its output thrown away. With hyperfine on the
PATH each round is one hyperfine call over all the commands (N runs each,
without a shell), and the order of the commands turns around from round to
round; without it the commands take turns run by run. Either way they share
whatever load the machine has. The medians are over all the runs of all the
rounds; the first command is compared with each of the others.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def with_hyperfine(commands, directory, rounds, runs, warmup):
    times = [[] for _ in commands]
    for round_number in range(rounds):
        order = list(range(len(commands)))
        if round_number % 2:
            order.reverse()
        with tempfile.TemporaryDirectory() as scratch:
            export = os.path.join(scratch, "times.json")
            subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", str(warmup),
                            "--runs", str(runs), "--export-json", export]
                           + [commands[i] for i in order],
                           cwd=directory, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            with open(export) as f:
                results = json.load(f)["results"]
        for i, result in zip(order, results):
            times[i] += result["times"]
    return times


def by_turns(commands, directory, rounds, runs, warmup):
    times = [[] for _ in commands]
    for run_number in range(warmup + rounds * runs):
        for i, command in enumerate(commands):
            start = time.perf_counter()
            subprocess.run(command.split(), cwd=directory, check=True,
                           stdout=subprocess.DEVNULL)
            if run_number >= warmup:
                times[i].append(time.perf_counter() - start)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("directory")
    parser.add_argument("commands", nargs="+", metavar="LABEL=COMMAND")
    args = parser.parse_args()
    labels = [c.split("=", 1)[0] for c in args.commands]
    commands = [c.split("=", 1)[1] for c in args.commands]
    timer = with_hyperfine if shutil.which("hyperfine") else by_turns
    times = timer(commands, args.directory, args.rounds, args.runs, args.warmup)
    medians = [statistics.median(t) * 1000 for t in times]
    for label, median, t in zip(labels, medians, times):
        print("  %-10s median %8.2f ms   min %8.2f ms   (%d runs)"
              % (label, median, min(t) * 1000, len(t)))
    for label, median in zip(labels[1:], medians[1:]):
        print("  %s/%s %.2f, %s-%s %+.2f ms"
              % (labels[0], label, medians[0] / median, labels[0], label, medians[0] - median))


if __name__ == "__main__":
    main()
