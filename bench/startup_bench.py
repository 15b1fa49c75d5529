#!/usr/bin/env python3
"""Start-up cost of the headless runner, side by side with /bin/true.

Measures, in one run and pinned to one core, `tavir --version`,
`tavir --machine cga --keys Esc`, a 282-key tour of every test screen and
`/bin/true`: with `perf stat -r RUNS` when perf is installed (Debian package
linux-perf), otherwise with the children's process clock (user + system
time from wait4). Prints each command's CPU time and page faults and its
ratio to /bin/true, against the budgets of a headless run.

    bench/startup_bench.py [--tavir build-rel/src/tavir] [--runs 50] [--cpu N]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# Every test screen in turn, each register bit flipped on and off again.
FLIPS = " ".join(k + " " + k for k in "01234567abcdefgh")
TOUR = " ".join(["Down Enter " + FLIPS + " Esc"] * 8 + ["Down Enter"])
assert len(TOUR.split()) == 282

# Ratios to /bin/true a headless run stays within.
BUDGETS = {"tavir --version": 2.5, "tavir --keys Esc": 3.5}


def commands(tavir):
    return [
        ("/bin/true", ["/bin/true"]),
        ("tavir --version", [tavir, "--version"]),
        ("tavir --keys Esc", [tavir, "--machine", "cga", "--keys", "Esc"]),
        ("tavir 282-key tour", [tavir, "--machine", "cga", "--keys", TOUR]),
    ]


def with_perf(argv, runs):
    """(CPU ms, page faults) from perf stat's task clock, averaged over runs."""
    with tempfile.NamedTemporaryFile("r", suffix=".csv") as out:
        subprocess.run(["perf", "stat", "-r", str(runs), "-x", ",", "-o", out.name,
                        "-e", "task-clock,page-faults", "--", *argv],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        values = {}
        for line in out.read().splitlines():
            fields = line.split(",")
            if len(fields) > 2 and not line.startswith("#"):
                values[fields[2]] = float(fields[0])
    return values["task-clock"], values["page-faults"]


def with_process_clock(argv, runs):
    """(CPU ms, page faults) from wait4's rusage, averaged over runs."""
    cpu = faults = 0.0
    for _ in range(runs):
        child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        cpu += (usage.ru_utime + usage.ru_stime) * 1000
        faults += usage.ru_minflt + usage.ru_majflt
    return cpu / runs, faults / runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tavir", default="build-rel/src/tavir")
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--cpu", type=int, default=None,
                        help="the core to pin to (default: the last one this process may use)")
    parser.add_argument("--clock", choices=["perf", "process"], default=None,
                        help="force a clock (default: perf when installed)")
    args = parser.parse_args()

    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})  # the children inherit it
    clock = args.clock or ("perf" if shutil.which("perf") else "process")
    if clock == "perf" and not shutil.which("perf"):
        sys.exit("perf is not installed: apt-get install linux-perf, or use --clock process")
    measure = with_perf if clock == "perf" else with_process_clock
    tavir = os.path.abspath(args.tavir)
    if not os.access(tavir, os.X_OK):
        sys.exit(f"no runner at {tavir}: build it first (cmake --build build-rel)")

    env_note = "perf stat task clock" if clock == "perf" else "process clock (user + system)"
    print(f"{tavir}, {args.runs} runs each on core {cpu}, {env_note}")
    results = []
    for name, argv in commands(tavir):
        results.append((name, *measure(argv, args.runs)))
    base = results[0][1]
    print(f"{'command':<22}{'CPU ms':>9}{'faults':>9}{'ratio':>8}  budget")
    over = False
    for name, ms, faults in results:
        ratio = ms / base
        budget = BUDGETS.get(name)
        verdict = ""
        if budget is not None:
            verdict = f"<= {budget}x " + ("ok" if ratio <= budget else "OVER")
            over |= ratio > budget
        print(f"{name:<22}{ms:>9.2f}{faults:>9.0f}{ratio:>7.2f}x  {verdict}")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
