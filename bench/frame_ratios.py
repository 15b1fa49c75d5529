#!/usr/bin/env python3
"""Each frame's cost against its fill, from one run of sim_bench, checked
against the figures recorded in bench/frame_ratios.json.

    bench/frame_ratios.py --bench build-rel/bench/sim_bench [--cpu N]
                          [--repetitions 5] [--record]

Runs every frame/KIND and fill/KIND of sim_bench on one core (the last one
this process may use, or --cpu), takes the median of the repetitions' CPU
times (which a busy machine's other work sways less than the wall clock), and
prints frame/fill for each KIND that has both. Fails when a ratio has grown
by a quarter over its recorded figure, or when a KIND has no recorded figure;
--record writes the figures of this run instead. Meant for a quiet machine
and to be run by hand: it is not one of the tests, whose machine is loaded."""

import argparse
import json
import os
import pathlib
import subprocess
import sys

FIGURES = pathlib.Path(__file__).with_name("frame_ratios.json")
GROWTH = 1.25  # what a ratio may grow by before the check fails
GOAL = 3.0     # every frame within three times its fill


def medians(bench, cpu, repetitions):
    command = [bench, "--benchmark_filter=^(frame|fill)/",
               f"--benchmark_repetitions={repetitions}",
               "--benchmark_report_aggregates_only=true", "--benchmark_format=json"]
    result = subprocess.run(command, capture_output=True, text=True, check=True,
                            preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
    runs = json.loads(result.stdout)["benchmarks"]
    return {run["run_name"]: run["cpu_time"] for run in runs
            if run.get("aggregate_name") == "median"}


def ratios(times):
    found = {}
    for name, frame in times.items():
        kind = name.split("/", 1)[1]
        fill = times.get("fill/" + kind)
        if name.startswith("frame/") and fill:
            found[kind] = frame / fill
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="the sim_bench program")
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--record", action="store_true",
                        help=f"write this run's ratios to {FIGURES.name}")
    options = parser.parse_args()

    found = ratios(medians(options.bench, options.cpu, options.repetitions))
    if not found:
        print("sim_bench gave no frame/KIND with a fill/KIND")
        return 1
    if options.record:
        FIGURES.write_text(json.dumps({k: round(v, 2) for k, v in sorted(found.items())},
                                      indent=1) + "\n")
        print(f"recorded in {FIGURES}")
    recorded = json.loads(FIGURES.read_text()) if FIGURES.exists() else {}
    failed = False
    print(f"{'kind':<14}{'frame/fill':>11}{'recorded':>10}")
    for kind, ratio in sorted(found.items()):
        figure = recorded.get(kind)
        note = ""
        if figure is None:
            note, failed = "  no recorded figure", True
        elif ratio > figure * GROWTH:
            note, failed = f"  grown by more than {GROWTH - 1:.0%}", True
        if ratio > GOAL:
            note += f"  over {GOAL:g}x"
        shown = f"{figure:.2f}" if figure is not None else "-"
        print(f"{kind:<14}{ratio:>10.2f}x{shown:>10}{note}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
