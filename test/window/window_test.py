#!/usr/bin/env python3
"""The SDL2 window under Xvfb, driven with xdotool as a user would drive it.

Runs tavir on the simulated CGA in a window on a private X server with a
small window manager (full screen needs one), and checks from outside:
- the title after start and after a mode change, against the headless
  runner's dump of the same state;
- F12 and Ctrl+F5 write numbered PNGs to the current folder, say so on
  standard error, and hold the same picture as the headless --shot;
- Alt+Enter fills the screen and gives the window back its size;
- F11 steps the CGA's monitor rgbi -> composite -> both -> rgbi, the title
  names it, F12 then writes the headless --monitor composite picture, and
  the window widens for both monitors and narrows again;
- none of these keys reaches the program;
- the program leaves through its menu with exit code 0.
Exit code 77 (skipped) when Xvfb, evilwm or xdotool is missing.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from verdicts import SKIP, Failure, check  # noqa: E402

SCREEN = (1280, 1024)


def wait_for(what, probe, timeout=15.0):
    """Polls probe() until it returns something true; returns it."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = probe()
        if last:
            return last
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what} (last: {last!r})")


class Display:
    """A private Xvfb server and a window manager on it."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=f":{number}")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["evilwm", "-fn", "fixed"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                timeout=20)
        return result.stdout.strip() if result.returncode == 0 else ""

    def close(self):
        for process in (self.wm, self.server):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()


def headless(tavir, keys, folder, name, monitor="rgbi"):
    """The headless runner's screenshot and dump after `keys`."""
    shot = os.path.join(folder, name + ".png")
    dump = os.path.join(folder, name + ".json")
    subprocess.run([tavir, "--machine", "cga", "--headless", "--monitor", monitor, "--keys", keys,
                    "--shot", shot, "--dump", dump], capture_output=True, timeout=60)
    with open(shot, "rb") as f:
        picture = f.read()
    with open(dump) as f:
        return picture, json.load(f)


def expected_title(dump, monitors="CGA RGBI"):
    cga = dump["cga"]
    return (f"tavir - cga - mode {dump['mode']:02X}h - 3D8h {cga['mode_control']:02X}h "
            f"3D9h {cga['colour_select']:02X}h - {monitors} - 59.92 Hz")


def geometry(display, window):
    size = None
    for line in display.xdotool("getwindowgeometry", window).splitlines():
        if "Geometry:" in line:
            w, h = line.split()[-1].split("x")
            size = (int(w), int(h))
    return size


def run(tavir):
    work = tempfile.mkdtemp(prefix="window-test-")
    display = Display()
    program = None
    try:
        menu_shot, menu_dump = headless(tavir, "", work, "menu")
        menu_composite_shot, _ = headless(tavir, "", work, "menu-composite", "composite")
        _, mode0_dump = headless(tavir, "Down Enter", work, "mode0")
        _, menu_again_dump = headless(tavir, "Down Enter Esc", work, "menu-again")
        shots = os.path.join(work, "shots")
        os.makedirs(shots)
        stderr_path = os.path.join(work, "stderr.txt")
        with open(stderr_path, "w") as stderr:
            program = subprocess.Popen([tavir, "--machine", "cga", "--window"], cwd=shots,
                                       env=display.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=stderr)
        window = wait_for("the window", lambda: display.xdotool("search", "--name", "^tavir -"))
        window = window.split()[0]
        title = lambda: display.xdotool("getwindowname", window)
        wait_for("the menu's title", lambda: title() == expected_title(menu_dump))
        display.xdotool("windowfocus", "--sync", window)
        first_size = wait_for("the window's size", lambda: geometry(display, window))

        def key(*names):
            display.xdotool("key", "--delay", "60", *names)

        def screenshot(keys, number, want=menu_shot):
            key(keys)
            path = os.path.join(shots, f"tavir-{number:04d}.png")
            wait_for(path, lambda: os.path.exists(path) and
                     f"screenshot written to {path}" in open(stderr_path).read())
            time.sleep(0.2)  # written through a temporary name, then renamed: complete now
            with open(path, "rb") as f:
                check(f.read() == want, f"{path} differs from the headless --shot of the menu")

        screenshot("F12", 1)
        key("alt+Return")
        wait_for("full screen", lambda: geometry(display, window) == SCREEN)
        screenshot("ctrl+F5", 2)  # the menu still: neither key was Enter or F5 to the program
        key("alt+Return")
        wait_for("the window's size again", lambda: geometry(display, window) == first_size)
        check(title() == expected_title(menu_dump), f"title after the window keys: {title()!r}")

        key("F11")
        wait_for("the composite monitor's title",
                 lambda: title() == expected_title(menu_dump, "CGA composite"))
        screenshot("F12", 3, menu_composite_shot)
        key("F11")
        wait_for("both monitors' title",
                 lambda: title() == expected_title(menu_dump, "CGA RGBI + CGA composite"))
        height = first_size[1]
        both_size = (2 * (height * 4 // 3) + 8, height)  # two 4:3 screens and the gap
        wait_for("the window widened for two monitors", lambda: geometry(display, window) == both_size)
        key("F11")
        wait_for("the RGBI monitor's title again", lambda: title() == expected_title(menu_dump))
        wait_for("the window's size again", lambda: geometry(display, window) == first_size)

        key("Down", "Return")
        wait_for("the title of mode 0", lambda: title() == expected_title(mode0_dump))
        key("Escape")
        wait_for("the menu's title again", lambda: title() == expected_title(menu_again_dump))
        key("Up")
        key("Up", "Return")  # up from the first entry, Help, is Exit
        status = program.wait(timeout=20)
        check(status == 0, f"exit code {status}, standard error: {open(stderr_path).read()!r}")
        check(sorted(os.listdir(shots)) == ["tavir-0001.png", "tavir-0002.png", "tavir-0003.png"],
              f"files written: {sorted(os.listdir(shots))}")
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
    print("window under Xvfb: title, screenshots, full screen, monitor key: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
