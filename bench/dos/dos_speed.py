#!/usr/bin/env python3
"""How long each screen of the DOS build takes on the slowest PC it is for.

Runs TAVIR.EXE (and MONOCHRT.COM) in DOSBox-X with cputype=8086 at a fixed
rate of instructions (--cycles, 300 a millisecond by default: about a
4.77 MHz 8088's rate) without the screenshot gate, and reads the BIOS tick
count (0040:006Ch, 18.2 a second) from the dump at every key wait. A step's
time is from the key that opens it to the next key wait; the first from the
program's start (TICKS.COM notes the count just before it) to its first key
wait. Prints a table and whether each step is within its goal (a flip 0.2 s,
anything else 1 s).

    bench/dos/dos_speed.py --build build-test [--cycles 300] [--node node]

Needs a test build's DOS programs, KEYDUMP.COM, KEYGATE.COM and the npm
package emulators (./test.sh, or ctest -R dosx_npm_ci, makes them; run.sh's
build has no tests and none of these), nasm and node.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "test", "dos"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "test", "dosx"))
import dos_keys  # noqa: E402
import dos_tests  # noqa: E402
import dosx_run  # noqa: E402

TICKS_PER_SECOND = 1193182 / 65536
FLIP_KEYS = set("01234567abcdefgh")


def tavir_steps():
    """(key, what it opens) for a tour of every screen on the CGA."""
    steps = [("Enter", "help page 1"), ("Space", "help page 2"), ("Space", "UI screen after help")]
    flips = {0: "5 3 c", 1: "4 b", 2: "0 e 5", 3: "5 h", 4: "2 f", 5: "2 d e", 6: "4 a", 7: "5 g 0"}
    names = [f"Mode {n}" for n in range(7)] + ["160x100"]
    for item, name in enumerate(names):
        steps.append(("Down", "menu: next item"))
        steps.append(("Enter", f"test screen {name}"))
        for key in flips[item].split():
            steps.append((key, f"{name}: flip key {key}"))
        steps.append(("Esc", "UI screen after ESC"))
    steps.append(("Down", "menu: next item"))
    steps.append(("Enter", "Exit"))
    return steps


def monochart_steps():
    return [("Space", "second chart"), ("Space", "exit")]


def measure(program, machine, steps, options, work):
    ticks = os.path.join(work, "TICKS.COM")
    keys = " ".join(key for key, _ in steps)
    folder = os.path.join(work, os.path.basename(program) + "-" + machine)
    name = os.path.basename(program).upper()
    result = dosx_run.run(program, machine, dos_keys.key_bytes(keys), options.helper, options.gate,
                          folder=folder, cputype="8086", modules=options.modules, node=options.node,
                          timeout=600, cycles=options.cycles, gated=False,
                          check_cpu=True,
                          dos_command=f"TICKS.COM\r\n{name}", extra_files={"TICKS.COM": ticks})
    console = open(os.path.join(folder, "CONSOLE.TXT"), encoding="latin-1").read()
    start = int(re.search(r"TICKS ([0-9A-F]{8})", console).group(1), 16)
    # One dump a byte read, and an extended key is two bytes: a word's time
    # runs from the read of its first byte to the read of the next word's.
    dumps = [int.from_bytes(step.bda[0x6C:0x70], "little") for step in result.steps]
    if result.final is not None:
        dumps.append(int.from_bytes(result.final.bda[0x6C:0x70], "little"))
    firsts, total = dos_tests.key_step_indices(keys)
    firsts.append(total)
    rows = [("start", "first key wait: " + ("UI screen and menu" if name == "TAVIR.EXE" else
                                            "first chart"), dumps[0] - start)]
    for k, (key, what) in enumerate(steps):
        if firsts[k + 1] < len(dumps):
            rows.append((key, what, dumps[firsts[k + 1]] - dumps[firsts[k]]))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-test")
    parser.add_argument("--cycles", type=int, default=300)
    parser.add_argument("--node", default="node")
    options = parser.parse_args()
    options.helper = os.path.join(options.build, "dos", "test", "KEYDUMP.COM")
    options.gate = os.path.join(options.build, "dosx", "KEYGATE.COM")
    options.modules = os.path.join(options.build, "dosx", "node")
    needed = [options.helper, options.gate, options.modules,
              os.path.join(options.build, "dos", "TAVIR.EXE")]
    missing = [path for path in needed if not os.path.exists(path)]
    if missing:
        print(f"dos_speed: {options.build} has no {', '.join(missing)}: give a test build "
              f"(./test.sh makes build-test; ctest -R dosx_npm_ci installs the npm package)",
              file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="dos-speed-") as work:
        subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(work, "TICKS.COM"),
                        os.path.join(HERE, "ticks.asm")], check=True)
        tables = [("TAVIR.EXE on cga", measure(os.path.join(options.build, "dos", "TAVIR.EXE"), "cga",
                                               tavir_steps(), options, work)),
                  ("MONOCHRT.COM on mda", measure(os.path.join(options.build, "dos", "MONOCHRT.COM"),
                                                  "mda", monochart_steps(), options, work))]
    print(f"DOSBox-X, cputype=8086, cycles=fixed {options.cycles}; BIOS ticks (1/18.2 s)")
    over = 0
    for title, rows in tables:
        print(f"\n{title}\n{'key':<8} {'opens':<34} {'ticks':>5} {'seconds':>8}  goal")
        for key, what, ticks in rows:
            goal = 0.2 if len(key) == 1 and key in FLIP_KEYS else 1.0
            seconds = ticks / TICKS_PER_SECOND
            verdict = "ok" if seconds < goal else "OVER"
            over += verdict == "OVER"
            print(f"{key:<8} {what:<34} {ticks:>5} {seconds:>8.2f}  < {goal:.1f} {verdict}")
    print(f"\n{over} step{'s' if over != 1 else ''} over the goal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
