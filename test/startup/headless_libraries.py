#!/usr/bin/env python3
"""A headless run of the runners loads no window library.

From outside, as the dynamic loader sees the executables:
- neither tavir nor monochart names SDL2 among the libraries it needs
  (the DT_NEEDED entries readelf lists), so nothing of SDL is mapped at start;
- runs that open no window load no SDL later either (the loader's own
  report of every file it opens, LD_DEBUG=files), even with a display named;
- a run that asks whether a window can open does load SDL, which shows the
  report sees a library opened while the program runs.
"""

import argparse
import os
import re
import subprocess
import sys

# (program, arguments, loads SDL, exit status). The display named cannot be
# opened, and SDL is held to its X11 driver, so no case ever shows a window.
RUNS = [
    ("tavir", ["--version"], False, 0),
    ("tavir", ["--help"], False, 0),
    ("tavir", ["--machine", "cga", "--keys", "Esc"], False, 0),
    ("tavir", ["--machine", "vga", "--keys", "Down Enter 5 Esc Esc"], False, 0),
    ("tavir", ["--headless"], False, 3),
    ("monochart", ["--keys", "Space Space"], False, 0),
    # No display and no key script: a usage error once the program waits.
    ("tavir", ["--machine", "cga"], True, 2),
    ("monochart", [], True, 2),
]


def needed_libraries(executable):
    out = subprocess.run(["readelf", "--dynamic", "--wide", executable], capture_output=True,
                         text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def loads_sdl(executable, args):
    env = dict(os.environ, LD_DEBUG="files", DISPLAY=":65530", SDL_VIDEODRIVER="x11")
    env.pop("WAYLAND_DISPLAY", None)
    run = subprocess.run([executable, *args], env=env, capture_output=True, text=True, timeout=60,
                         stdin=subprocess.DEVNULL)
    opened = re.findall(r"file=(\S+) \[\d+\];\s+dynamically loaded", run.stderr)
    return run.returncode, any("SDL" in name for name in opened), opened


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavir", required=True)
    parser.add_argument("--monochart", required=True)
    args = parser.parse_args()
    executables = {"tavir": args.tavir, "monochart": args.monochart}
    failures = []

    for program, executable in executables.items():
        needed = needed_libraries(executable)
        if not needed:
            failures.append(f"{program}: readelf lists no needed libraries at all")
        sdl = [name for name in needed if "SDL" in name]
        if sdl:
            failures.append(f"{program} needs {', '.join(sdl)} at start")

    for program, words, want_sdl, want_status in RUNS:
        status, sdl, opened = loads_sdl(executables[program], words)
        shown = " ".join([program, *words])
        if status != want_status:
            failures.append(f"{shown}: exit status {status}, not {want_status}")
        if sdl != want_sdl:
            failures.append(f"{shown}: {'loaded' if sdl else 'did not load'} SDL "
                            f"(opened {', '.join(opened) or 'nothing'} while running)")

    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print(f"no SDL at start in either runner; {len(RUNS)} runs load SDL only to open a window")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
