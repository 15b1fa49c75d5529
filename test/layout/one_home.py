#!/usr/bin/env python3
"""Fails when a fact written once in its home is written again elsewhere.

    one_home.py ROOT

Each row of FACTS names a fact's home and the files that must take it from
there: the display ports (sim/bus/ports.h) in the simulated PC and the code
around it; the EGA's and VGA's raster timings (sim/ega_vga/timings.h),
whose line and active times are found by their figures; the settings every
DOSBox and DOSBox-X run gives (test/dos/dosbox_shared.conf), whose lines no
test script may spell again. Prints every second copy found."""

import pathlib
import re
import sys

CODE = ("*.h", "*.cpp")
SCRIPTS = ("*.py", "*.js")


def port_copies(home_text):
    del home_text
    return re.compile(r"\b0x(?:3[BCD][0-9A-F]|37A)\b", re.IGNORECASE)


def timing_copies(home_text):
    figures = re.findall(r"\.(?:line_ns|active_ns)\s*=\s*(\d+)", home_text)
    if not figures:
        return None
    return re.compile(r"\b(?:" + "|".join(figures) + r")\b")


def setting_copies(home_text):
    lines = [line.strip() for line in home_text.splitlines()
             if "=" in line and not line.startswith("#")]
    if not lines:
        return None
    return re.compile(r"^\s*(?:" + "|".join(re.escape(line) for line in lines) + r")\s*$",
                      re.MULTILINE)


FACTS = (
    ("the display ports", "sim/bus/ports.h", port_copies, ("sim", "host", "web", "bench"), CODE),
    ("the EGA/VGA timings", "sim/ega_vga/timings.h", timing_copies,
     ("sim", "host", "web", "bench"), CODE),
    ("the DOSBox settings", "test/dos/dosbox_shared.conf", setting_copies, ("test",), SCRIPTS),
)


def second_copies(root):
    found = []
    for fact, home, pattern_of, folders, globs in FACTS:
        pattern = pattern_of((root / home).read_text(encoding="utf-8"))
        if pattern is None:
            found.append(f"{home}: holds none of {fact}")
            continue
        for folder in folders:
            for glob in globs:
                for path in sorted((root / folder).rglob(glob)):
                    relative = path.relative_to(root).as_posix()
                    if relative == home or not path.is_file():
                        continue
                    text = path.read_text(encoding="utf-8", errors="replace")
                    for match in pattern.finditer(text):
                        number = text.count("\n", 0, match.start()) + 1
                        found.append(f"{relative}:{number}: {fact} again "
                                     f"({match.group(0).strip()}); their home is {home}")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = second_copies(root)
    for line in found:
        print(line)
    if found:
        return 1
    print("each fact in its one home: " + ", ".join(home for _, home, *_ in FACTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
