#!/usr/bin/env python3
"""The translator against the host compiler: the case table of test/dos8086
built natively and through the 8086 chain must compute the same value for
every case and input.

    translator_table_test.py --host HOST_EXE --program TTABLE.COM \\
        --helper KEYDUMP.COM --gate KEYGATE.COM --modules DIR [--node NODE] \\
        [--work DIR] [--timeout SECONDS] [-- FIRST [COUNT]]

Runs the host executable (its lines on standard output) and the .COM in
DOSBox-X with cputype=8086 (its lines in RESULTS.TXT), then compares them
line by line. FIRST and COUNT pick a range of the table, to bisect a crash.
Exit status 0 pass, 1 fail, 77 skipped (Node or the emulator package missing).
"""

import argparse
import collections
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dosx"))
import dosx_run  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "support"))
from verdicts import SKIP  # noqa: E402

RESULTS = "RESULTS.TXT"
SHOWN = 40


def parse_lines(text):
    """{(case, inputs, occurrence): result} of 'case inputs... -> result'
    lines, in order, and the 'done' line's count (None when missing)."""
    values = collections.OrderedDict()
    seen = collections.Counter()
    done = None
    for line in text.splitlines():
        line = line.strip()
        if not line:
            continue
        if line.startswith("done "):
            done = int(line.split()[1], 16)
            continue
        head, arrow, result = line.partition(" -> ")
        if not arrow:
            values[("?", line, seen[line])] = "(unreadable line)"
            seen[line] += 1
            continue
        name, _, inputs = head.partition(" ")
        key = (name, inputs)
        values[(name, inputs, seen[key])] = result
        seen[key] += 1
    return values, done


# A fault of clang 14's MSP430 back end, not of the translator: the caller
# sign-extends an s8 argument into its register, and where a select hands the
# argument on unchanged the callee never clears bits 15-8 before an OR
# (min_max_s8: "cmp.b r13, r12 / jl / mov.b r13, r12 / ... / bis r12, r14").
# Accepted only as exactly that: the 8086's value is the host's with the high
# byte set wherever the low byte is negative. The program code passes no s8
# argument.
CLANG_S8_ARGUMENT_SIGN_BITS = {"min_max_s8"}


def known_difference(name, host_value, dos_value):
    if name not in CLANG_S8_ARGUMENT_SIGN_BITS:
        return False
    try:
        mine, theirs = int(host_value, 16), int(dos_value, 16)
    except ValueError:
        return False
    return mine & 0x80 != 0 and theirs == mine | 0xFF00


def compare(host_text, dos_text):
    """The report lines and whether everything agreed."""
    host, host_done = parse_lines(host_text)
    dos, dos_done = parse_lines(dos_text)
    differing = []
    known = 0
    for key, value in host.items():
        theirs = dos.get(key, "(missing)")
        if theirs != value and known_difference(key[0], value, theirs):
            known += 1
        elif theirs != value:
            differing.append((key, value, theirs))
    for key, value in dos.items():
        if key not in host:
            differing.append((key, "(missing)", value))
    report = [f"{len({key[0] for key in host})} cases, {len(host)} values on the host, {len(dos)} from the 8086"
              + (f"; {known} known differences ({', '.join(sorted(CLANG_S8_ARGUMENT_SIGN_BITS))})"
                 if known else "")]
    if dos_done is None:
        last = next(reversed(dos), None) if dos else None
        report.append("the 8086 run did not finish its table"
                      + (f": its last line was case {last[0]} {last[1]}" if last else ": it wrote no line"))
    elif dos_done != len(dos):
        report.append(f"the 8086 run counted {dos_done} lines, wrote {len(dos)}")
    if host_done != len(host):
        report.append(f"the host run counted {host_done} lines, wrote {len(host)}")
    if differing:
        report.append(f"{len(differing)} values differ; the first {min(SHOWN, len(differing))}:")
        report.append(f"  {'case':24} {'input':20} {'host':10} 8086")
        for (name, inputs, _), mine, theirs in differing[:SHOWN]:
            report.append(f"  {name:24} {inputs:20} {mine:10} {theirs}")
        per_case = collections.Counter(key[0] for key, _, _ in differing)
        report.append("differing values by case: " +
                      ", ".join(f"{name} {count}" for name, count in per_case.items()))
    ok = not differing and dos_done is not None and dos_done == len(dos) and host_done == len(host)
    return report, ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", required=True, help="the case table built for the host")
    parser.add_argument("--program", required=True, help="the case table built for DOS (.COM)")
    parser.add_argument("--helper", required=True, help="KEYDUMP.COM")
    parser.add_argument("--gate", required=True, help="KEYGATE.COM")
    parser.add_argument("--modules", required=True, help="folder holding node_modules/emulators")
    parser.add_argument("--node", default="node")
    parser.add_argument("--work", help="folder for the DOSBox-X run")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("range", nargs="*", help="FIRST [COUNT]: a range of the case table")
    options = parser.parse_args()

    missing = dosx_run.missing_runtime(options.node, options.modules)
    if missing:
        print(f"skipped: {missing}")
        return SKIP
    for path in (options.host, options.program, options.helper, options.gate):
        if not os.path.isfile(path):
            print(f"{path} is missing")
            return 1

    host = subprocess.run([options.host, *options.range], capture_output=True, text=True, timeout=120)
    if host.returncode != 0:
        print(f"the host run failed ({host.returncode}):\n{host.stderr}")
        return 1

    failure = None
    try:
        result = dosx_run.run(options.program, "cga", b"", options.helper, options.gate, words=options.range,
                              folder=options.work, cputype="8086", modules=options.modules, node=options.node,
                              timeout=options.timeout, fetch=(RESULTS,),
                              check_cpu=True)
        folder = result.folder
        if result.exit_code != 0:
            failure = f"the 8086 run ended with exit code {result.exit_code}"
    except RuntimeError as error:
        # A run that never ends leaves what it wrote so far in the folder.
        folder = options.work
        failure = str(error)
    path = os.path.join(folder, RESULTS) if folder else None
    if not path or not os.path.isfile(path):
        print(failure or "the 8086 run wrote no RESULTS.TXT")
        return 1
    with open(path, encoding="latin-1") as f:
        dos_text = f.read()

    report, ok = compare(host.stdout, dos_text)
    if failure:
        report.insert(0, failure)
    print("\n".join(report))
    return 0 if ok and not failure else 1


if __name__ == "__main__":
    sys.exit(main())
