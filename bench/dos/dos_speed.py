#!/usr/bin/env python3
"""How long each screen of the DOS build takes on the slowest PC it is for.

Runs TAVIR.EXE on cga (every screen) and on mda and vgaonly (its help and
menu in MDA text and in mode 13h), and MONOCHRT.COM on mda, in DOSBox-X with cputype=8086
at fixed rates of instructions (--cycles, a millisecond; 240 is DOSBox-X's own
"8088 XT 4.77 MHz" setting, 300 a little faster than an XT), without the
screenshot gate. TIMER.COM, run just before the program, sets the PIT's
channel 0 to count through its whole period, times one REP MOVSW of 16,000
bytes into B800:0000, and notes the PIT time (0.838 us) at every key read
where the dumps find it. A step's time runs from the key that opens it being
handed to the program to the program's next key read (or its exit); the first
from TIMER.COM's end to the first key read. The BIOS ticks (55 ms) between
the dumps are printed beside it.

Budgets: every screen 0.4 s, a menu move 0.1 s, a flip 0.05 s, and a
graphics test card screen (modes 4, 5, 6) at most 3 times the REP MOVSW.

    bench/dos/dos_speed.py --build build-test [--cycles 240 --cycles 300] [--node node]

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

PIT_HZ = 1193182
TICKS_PER_SECOND = PIT_HZ / 65536
FLIP_KEYS = set("01234567abcdefgh")
CARD_SCREENS = {"test screen Mode 4", "test screen Mode 5", "test screen Mode 6"}
SCREEN_BUDGET = 0.4
MENU_BUDGET = 0.1
FLIP_BUDGET = 0.05
CARD_RATIO_BUDGET = 3.0
ENTRY_TIME = 0xF0   # in the BIOS data area: TIMER.COM's time at this key read
RETURN_TIME = 0xF4  # and at the return of the one before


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


def tavir_ui_steps():
    """The UI screen's own steps: the help pages and the menu."""
    return [("Enter", "help page 1"), ("Space", "help page 2"), ("Space", "UI screen after help"),
            ("Down", "menu: next item"), ("Esc", "Exit")]


def monochart_steps():
    return [("Space", "second chart"), ("Space", "exit")]


def pit_clocks(ticks, count):
    """A time as PIT clocks: the tick count's low word and the count falling
    from 65536 (read as 0) to 1 within the tick."""
    return ticks * 65536 + (65536 - count) % 65536


def time_at(bda, offset):
    ticks = int.from_bytes(bda[offset:offset + 2], "little")
    count = int.from_bytes(bda[offset + 2:offset + 4], "little")
    return pit_clocks(ticks, count)


def elapsed(later, earlier):
    """Seconds between two PIT times, the tick word allowed to wrap once."""
    return ((later - earlier) % (65536 * 65536)) / PIT_HZ


def console_time(text):
    return pit_clocks(int(text[:4], 16), int(text[4:], 16))


def measure(program, machine, steps, cycles, options, work):
    """Rows (key, what it opens, seconds by the PIT, seconds by BIOS ticks)
    and the REP MOVSW's seconds."""
    keys = " ".join(key for key, _ in steps)
    folder = os.path.join(work, f"{os.path.basename(program)}-{machine}-{cycles}")
    name = os.path.basename(program).upper()
    result = dosx_run.run(program, machine, dos_keys.key_bytes(keys), options.helper, options.gate,
                          folder=folder, cputype="8086", modules=options.modules, node=options.node,
                          timeout=600, cycles=cycles, gated=False, check_cpu=True,
                          dos_command=f"TIMER.COM\r\n{name}",
                          extra_files={"TIMER.COM": options.timer})
    console = open(os.path.join(folder, "CONSOLE.TXT"), encoding="latin-1").read()
    found = re.search(r"TIMER start=([0-9A-F]{8}) movsw=([0-9A-F]{8})-([0-9A-F]{8})", console)
    if not found:
        raise SystemExit(f"{name}: TIMER.COM's line is missing from the console")
    start = console_time(found.group(1))
    movsw = elapsed(console_time(found.group(3)), console_time(found.group(2)))
    dumps = [step.bda for step in result.steps]
    if result.final is not None:
        dumps.append(result.final.bda)
    # One dump a byte read, and an extended key is two bytes: a word's time is
    # the program's between its bytes' reads and up to the next word's.
    busy = [elapsed(time_at(bda, ENTRY_TIME), time_at(bda, RETURN_TIME)) for bda in dumps]
    ticks = [int.from_bytes(bda[0x6C:0x70], "little") for bda in dumps]
    firsts, total = dos_tests.key_step_indices(keys)
    firsts.append(total)
    first = "UI screen and menu" if name == "TAVIR.EXE" else "first chart"
    rows = [("start", "first key wait: " + first,
             elapsed(time_at(dumps[0], ENTRY_TIME), start), None)]
    for k, (key, what) in enumerate(steps):
        if firsts[k + 1] < len(dumps):
            seconds = sum(busy[firsts[k] + 1:firsts[k + 1] + 1])
            tick_seconds = (ticks[firsts[k + 1]] - ticks[firsts[k]]) / TICKS_PER_SECOND
            rows.append((key, what, seconds, tick_seconds))
    return rows, movsw


def budget(key, what):
    if what in ("Exit", "exit"):
        return None
    if len(key) == 1 and key in FLIP_KEYS:
        return FLIP_BUDGET
    if key in ("Down", "Up"):
        return MENU_BUDGET
    return SCREEN_BUDGET


def report(title, rows, movsw):
    """Prints one program's table; returns the number of steps over budget."""
    over = 0
    print(f"\n{title}\n{'key':<7} {'opens':<32} {'PIT s':>7} {'ticks s':>7} {'budget':>7}  "
          f"{'x movsw':>7}")
    for key, what, seconds, tick_seconds in rows:
        limit = budget(key, what)
        verdict = "" if limit is None else "ok" if seconds <= limit else "OVER"
        ratio = ""
        if what in CARD_SCREENS:
            ratio = f"{seconds / movsw:7.2f}"
            if seconds > CARD_RATIO_BUDGET * movsw:
                verdict = "OVER"
        over += verdict == "OVER"
        ticks_text = "" if tick_seconds is None else f"{tick_seconds:7.2f}"
        limit_text = "" if limit is None else f"{limit:7.2f}"
        print(f"{key:<7} {what:<32} {seconds:7.3f} {ticks_text:>7} {limit_text:>7}  "
              f"{ratio:>7} {verdict}")
    return over


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-test")
    parser.add_argument("--cycles", type=int, action="append",
                        help="instructions a millisecond (again for more runs; default 240 and 300)")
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
    over = 0
    with tempfile.TemporaryDirectory(prefix="dos-speed-") as work:
        options.timer = os.path.join(work, "TIMER.COM")
        subprocess.run(["nasm", "-f", "bin", "-o", options.timer,
                        os.path.join(HERE, "timer.asm")], check=True)
        for cycles in options.cycles or [240, 300]:
            runs = [("TAVIR.EXE on cga", "TAVIR.EXE", "cga", tavir_steps()),
                    ("TAVIR.EXE on mda", "TAVIR.EXE", "mda", tavir_ui_steps()),
                    ("TAVIR.EXE on vgaonly", "TAVIR.EXE", "vgaonly", tavir_ui_steps()),
                    ("MONOCHRT.COM on mda", "MONOCHRT.COM", "mda", monochart_steps())]
            print(f"\nDOSBox-X, cputype=8086, cycles=fixed {cycles}; seconds by the PIT "
                  f"(0.84 us) and by BIOS ticks (55 ms)")
            for title, program, machine, steps in runs:
                rows, movsw = measure(os.path.join(options.build, "dos", program), machine, steps,
                                      cycles, options, work)
                print(f"\n{title}: one REP MOVSW of 16,000 bytes to B800h: {movsw:.4f} s")
                over += report(title, rows, movsw)
    print(f"\n{over} step{'s' if over != 1 else ''} over budget")
    return 0


if __name__ == "__main__":
    sys.exit(main())
