#!/usr/bin/env python3
"""How soon the window opens: the time from starting the runner to its
window being mapped, and to the window showing the program's first screen
(the first picture that is not all black), on a private Xvfb server.

    bench/window_first_frame.py [--runs 20] [--cpu N] TAVIR [TAVIR...]

With two or more runners (say the build before and after a change) the runs
alternate between them, so that both see the same load. Needs Xvfb; talks
to it through libX11 directly, so nothing but the runner draws or polls.
"""

import argparse
import ctypes
import os
import signal
import statistics
import subprocess
import sys
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
Z_PIXMAP = 2


class X11:
    def __init__(self, display_name):
        lib = ctypes.CDLL("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XPending.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.c_void_p
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XGetPixel.restype = ctypes.c_ulong
        lib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.c_void_p]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        # A window may be gone by the time it is looked at (SDL maps and
        # drops helpers of its own): X errors are ignored, not fatal.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, error: 0)
        lib.XSetErrorHandler.argtypes = [handler_type]
        lib.XSetErrorHandler(self.ignore_errors)
        self.lib = lib
        self.display = lib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")
        lib.XSelectInput(self.display, lib.XDefaultRootWindow(self.display),
                         SUBSTRUCTURE_NOTIFY_MASK)

    def next_mapped_window(self, deadline):
        """The next window mapped on the root, or None at the deadline."""
        event = (ctypes.c_long * 24)()
        while True:
            while self.lib.XPending(self.display):
                self.lib.XNextEvent(self.display, event)
                if event[0] & 0xFFFFFFFF == MAP_NOTIFY:
                    return event[5]  # XMapEvent.window
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.0005)

    def size_of(self, window):
        """The window's width and height, or None when it is gone."""
        root, x, y, w, h, border, depth = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(),
                                           ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(),
                                           ctypes.c_uint())
        if not self.lib.XGetGeometry(self.display, window, *(ctypes.byref(v) for v in (
                root, x, y, w, h, border, depth))):
            return None
        return w.value, h.value

    def shows_something(self, window):
        """Whether a few rows across the window (at whatever size it opened)
        hold a pixel that is not black."""
        size = self.size_of(window)
        if not size or min(size) < 16:
            return False
        width, height = size
        for y in range(height // 16, height, height // 8):
            image = self.lib.XGetImage(self.display, window, 0, y, width, 1, ~0 & (2**64 - 1),
                                       Z_PIXMAP)
            if not image:
                return False
            lit = any(self.lib.XGetPixel(image, x, 0) & 0xFFFFFF for x in range(0, width, 4))
            self.lib.XDestroyImage(image)
            if lit:
                return True
        return False


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def one_run(x11, display, tavir, cpu):
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    started = time.monotonic()
    child = subprocess.Popen([tavir, "--machine", "cga"], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                             preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
    try:
        window = x11.next_mapped_window(started + 20)
        if window is None:
            raise RuntimeError(f"{tavir}: no window within 20 s")
        mapped = time.monotonic()
        windows = [window]
        while not any(x11.shows_something(w) for w in windows):
            if time.monotonic() > started + 20:
                raise RuntimeError(f"{tavir}: the window stayed black")
            another = x11.next_mapped_window(0)
            if another is not None:
                windows.append(another)
        shown = time.monotonic()
    finally:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
    return (mapped - started) * 1000, (shown - started) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tavir", nargs="+")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--cpu", type=int, default=None)
    args = parser.parse_args()
    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    server, display = start_xvfb()
    try:
        x11 = X11(display)
        times = {t: [] for t in args.tavir}
        for _ in range(args.runs):
            for tavir in args.tavir:
                times[tavir].append(one_run(x11, display, os.path.abspath(tavir), cpu))
    finally:
        os.killpg(server.pid, signal.SIGTERM)
        server.wait()
    print(f"{args.runs} runs each on core {cpu}, Xvfb {display}; medians (min-max), ms")
    print(f"{'runner':<40}{'window mapped':>22}{'first screen':>22}")
    for tavir, runs in times.items():
        cells = []
        for column in zip(*runs):
            cells.append(f"{statistics.median(column):.1f} ({min(column):.0f}-{max(column):.0f})")
        print(f"{tavir:<40}{cells[0]:>22}{cells[1]:>22}")


if __name__ == "__main__":
    main()
