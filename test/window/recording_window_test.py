#!/usr/bin/env python3
"""Ctrl+F6 in the window under Xvfb: start and stop a recording.

Runs tavir in a window on a private X server (the Display of window_test.py)
and checks from outside: Ctrl+F6 says on standard error that a recording to
tavir-0001.gif in the current folder started, a second Ctrl+F6 that it was
written, with its frames and seconds about the time between the two presses;
the file is a GIF of the --shot picture's size; the next recording is
tavir-0002.gif; no temporary file is left; the key never reaches the program;
F11 during a recording writes it and goes on in the next file at the new
monitors' size; the program still leaves through its menu with exit code 0. Exit code 77 (skipped)
when Xvfb, evilwm or xdotool is missing.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Display, wait_for  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from verdicts import SKIP, Failure, check  # noqa: E402

WRITTEN = re.compile(r"tavir: recording written to (\S+): (\d+) frames?, ([0-9.]+) s")


def gif_size(path):
    with open(path, "rb") as f:
        header = f.read(10)
    check(header[:6] == b"GIF89a", f"{path} is no GIF89a file")
    return struct.unpack("<HH", header[6:10])


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    return struct.unpack(">II", header[16:24])


def run(tavir):
    work = tempfile.mkdtemp(prefix="recording-window-test-")
    display = Display((1280, 1024), window_manager=True)
    program = None
    try:
        shots = {}
        for monitor in ("rgbi", "composite", "both"):
            shots[monitor] = os.path.join(work, f"menu-{monitor}.png")
            subprocess.run([tavir, "--machine", "cga", "--monitor", monitor, "--headless",
                            "--keys", "", "--shot", shots[monitor]], capture_output=True,
                           timeout=60)
        shot = shots["rgbi"]
        folder = os.path.join(work, "recordings")
        os.makedirs(folder)
        stderr_path = os.path.join(work, "stderr.txt")
        with open(stderr_path, "w") as stderr:
            program = subprocess.Popen([tavir, "--machine", "cga", "--window"], cwd=folder,
                                       env=display.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=stderr)
        # The menu is up (mode 5 on the CGA) before the keys are pressed; the
        # window is looked for again at each try, as the first one found may
        # be one the title has not reached yet. (A loaded machine may take
        # its time to get there.)
        def menu_window():
            for candidate in display.xdotool("search", "--name", "^tavir -").split():
                name = display.xdotool("getwindowname", candidate)
                if "mode 05h" in name:
                    return candidate, name
            return None

        window, title = wait_for("the menu's title", menu_window, timeout=60)
        display.xdotool("windowfocus", "--sync", window)

        def stderr_text():
            with open(stderr_path) as f:
                return f.read()

        def key(*names):
            display.xdotool("key", "--delay", "60", *names)

        first = os.path.join(folder, "tavir-0001.gif")
        key("ctrl+F6")
        wait_for("the recording's start", lambda: f"tavir: recording to {first}" in stderr_text())
        started = time.monotonic()
        time.sleep(1.5)
        key("ctrl+F6")
        written = wait_for("the recording's end", lambda: WRITTEN.search(stderr_text()))
        elapsed = time.monotonic() - started
        check(written.group(1) == first, f"written to {written.group(1)}, not {first}")
        check(int(written.group(2)) >= 1, "a recording of no frames")
        seconds = float(written.group(3))
        check(1.0 <= seconds <= elapsed + 1.0,
              f"{seconds} s recorded for {elapsed:.1f} s between the presses")
        check(gif_size(first) == png_size(shot), "the recording is not the --shot picture's size")

        key("ctrl+F6")
        wait_for("the second recording's start", lambda: "tavir-0002.gif (Ctrl+F6" in stderr_text())
        key("ctrl+F6")
        wait_for("the second recording", lambda: os.path.exists(os.path.join(folder,
                                                                             "tavir-0002.gif")))
        leftovers = [name for name in os.listdir(folder) if name.endswith(".tmp")]
        check(not leftovers, f"temporary files left: {leftovers}")
        now = display.xdotool("getwindowname", window)

        def state(text):  # the machine's facts, without the window's own marks and notes
            return re.sub(r" Hz - .*$", " Hz", text)

        check(state(now) == state(title),
              f"Ctrl+F6 reached the program: the title went from {title!r} to {now!r}")

        # F11 while recording: the file so far is written and the next one,
        # of the new monitors' size, goes on.
        key("ctrl+F6")
        wait_for("the third recording's start", lambda: "tavir-0003.gif (Ctrl+F6" in stderr_text())
        for monitor, number in (("composite", 4), ("both", 5)):
            key("F11")
            wait_for(f"the recording of the {monitor} monitor",
                     lambda: f"tavir-{number:04d}.gif (Ctrl+F6" in stderr_text())
        key("ctrl+F6")
        wait_for("the last recording", lambda: os.path.exists(os.path.join(folder,
                                                                           "tavir-0005.gif")))
        for monitor, number in (("rgbi", 3), ("composite", 4), ("both", 5)):
            path = os.path.join(folder, f"tavir-{number:04d}.gif")
            check(os.path.exists(path), f"no {path} after F11")
            check(gif_size(path) == png_size(shots[monitor]),
                  f"{path}: {gif_size(path)}, not the size of the {monitor} monitor's picture")
        key("Up", "Return")
        check(program.wait(timeout=20) == 0, f"exit status {program.returncode}")
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        display.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tavir", required=True)
    options = parser.parse_args()
    missing = [tool for tool in ("Xvfb", "evilwm", "xdotool") if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return SKIP
    try:
        run(os.path.abspath(options.tavir))
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print("window under Xvfb: Ctrl+F6 recordings: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
