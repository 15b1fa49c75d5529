#!/usr/bin/env python3
"""What the window tells and shows of itself, under Xvfb, seen from outside
(titles, the root window's pixels through xwd, files):
- a window command's message over the picture and in the title (F12 with the
  file's path, Ctrl+F6 with a red mark and the recording's time in the title
  and the corner, F11 on a machine without a CGA saying why it does nothing);
- Pause stops the machine: the program gets no key, and each key steps one
  frame (eight of the MDA's frames turn its cursor, sixteen bring it back);
- Ctrl+F11 saves the monitor, phosphor, scale and controls to the settings
  file, which the next run opens with;
- the idle monitor of cga+mda says "no signal";
- at any size every scan line is drawn the same whole number of rows, the
  picture letterboxed, and a window too small for every dot says so.
Exit code 77 (skipped) when Xvfb, evilwm, xdotool or xwd is missing.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from verdicts import check  # noqa: E402
from window_test import LARGE, Display, area, run_parts, wait_for  # noqa: E402

TEXT = bytes([0xE0] * 3)         # the letters of the window's own panels
RED = bytes([0xE0, 0x10, 0x10])  # the recording's mark
RED_CIRCLE = "\U0001F534"


def holds(rows, colour):
    return any(row[i:i + 3] == colour for row in rows for i in range(0, len(row), 3))


def window_rows(display, run, top=0.0, bottom=1.0):
    g = run.geometry()
    rows = area(display.root_picture(), g)
    return rows[int(len(rows) * top):int(len(rows) * bottom)]


def messages(tavir, work):
    """F12, Ctrl+F6 and F11 say what they did, over the picture and in the title."""
    with Display(LARGE, window_manager=True) as display:
        folder = tempfile.mkdtemp(dir=work)
        run = display.start(tavir, ["--machine", "cga"], folder)
        run.wait_title("the menu", lambda t: " - mode 05h - " in t)
        lower = lambda: window_rows(display, run, 0.8, 1.0)  # noqa: E731
        check(not holds(lower(), TEXT), "a message before any window key")
        run.key("F12")
        path = os.path.join(folder, "tavir-0001.png")
        run.wait_title("the screenshot's note", lambda t: t.endswith(f" - screenshot written to {path}"))
        wait_for("the screenshot's message over the picture", lambda: holds(lower(), TEXT))

        run.key("ctrl+F6")
        run.wait_title("the recording's mark",
                       lambda t: t.startswith(RED_CIRCLE + " REC 0:") and
                       f"recording to {os.path.join(folder, 'tavir-0001.gif')}" in t)
        wait_for("the red mark in the corner",
                 lambda: holds(window_rows(display, run, 0.0, 0.1), RED))
        run.key("ctrl+F6")
        run.wait_title("the recording written",
                       lambda t: not t.startswith(RED_CIRCLE) and
                       "recording written to" in t and " s" in t)
        check(not holds(window_rows(display, run, 0.0, 0.1), RED), "the red mark stayed")

    with Display(LARGE, window_manager=True) as display:
        run = display.start(tavir, ["--machine", "vga"], tempfile.mkdtemp(dir=work))
        run.wait_title("the VGA's menu", lambda t: " - mode 13h - " in t)
        run.key("F11")
        run.wait_title("why F11 does nothing",
                       lambda t: t.endswith(" - VGA colour - 70.09 Hz - F11 changes the CGA's "
                                            "monitor; the vga machine has none (its VGA colour "
                                            "is the only one)"))


def pause_and_step(monochart, work):
    """While paused a key steps one frame: the cursor turns after eight."""
    with Display(LARGE, window_manager=True) as display:
        run = display.start(monochart, [], tempfile.mkdtemp(dir=work))
        run.wait_title("the chart", lambda t: " - mode 07h - " in t)
        run.key("Pause")
        run.wait_title("paused", lambda t: " - 49.82 Hz - paused - " in t)
        upper = lambda: window_rows(display, run, 0.0, 0.5)  # noqa: E731
        still = upper()
        check(upper() == still, "the picture changes while paused")
        run.key(*["a"] * 8)
        turned = wait_for("eight frames stepped", lambda: (lambda r: r if r != still else None)(
            upper()))
        run.key(*["a"] * 8)
        wait_for("sixteen frames stepped", lambda: upper() == still)
        check(upper() != turned, "the cursor did not turn back")
        # None of those keys reached the program, which leaves on the second
        # Enter once going on.
        check(run.process.poll() is None, "the program ended while paused")
        run.key("Pause")
        run.wait_title("going on", lambda t: " - paused" not in t)
        run.key("Return", "Return")
        check(run.finish() == 0, f"monochart's exit: {run.stderr()!r}")


def saved_choices(tavir, work):
    """F11 to composite, Ctrl+F9 twice, Ctrl+F11: the settings file holds them."""
    with Display(LARGE, window_manager=True) as display:
        config = tempfile.mkdtemp(dir=work)
        display.env["XDG_CONFIG_HOME"] = config
        run = display.start(tavir, ["--machine", "cga", "--phosphor", "amber"],
                            tempfile.mkdtemp(dir=work))
        run.wait_title("the menu", lambda t: " - mode 05h - " in t)
        run.key("F11")
        run.wait_title("the composite monitor", lambda t: "monitor: CGA composite" in t)
        run.key("ctrl+F7")  # saturation
        run.key("ctrl+F9")
        run.wait_title("saturation 1.1", lambda t: t.endswith("composite saturation 1.1"))
        run.key("ctrl+F11")
        path = os.path.join(config, "tavir", "tavir.conf")
        run.wait_title("the choices saved", lambda t: t.endswith(f" - choices saved to {path}"))
        with open(path) as f:
            lines = f.read().splitlines()
        check(lines == ["--phosphor amber", "--scale 1", "--monitor composite",
                        "--composite-hue 0", "--composite-saturation 1.1",
                        "--composite-contrast 1", "--composite-brightness 0"],
              f"the settings file holds {lines}")
        # The next run opens on the composite monitor.
        again = display.start(tavir, ["--machine", "cga"], tempfile.mkdtemp(dir=work))
        again.wait_title("the next run's monitor", lambda t: " - CGA composite - " in t)


def no_signal(tavir, work):
    """cga+mda in a CGA mode: the MDA's monitor says "no signal"."""
    with Display(LARGE, window_manager=True) as display:
        run = display.start(tavir, ["--machine", "cga+mda"], tempfile.mkdtemp(dir=work))
        run.wait_title("the menu", lambda t: " - mode 05h - " in t)
        wait_for("the first size", lambda: run.size() == (960 + 8 + 997, 748))
        g = run.geometry()
        rows = area(display.root_picture(), g)
        mda_middle = [row[3 * 968:] for row in rows[300:450]]
        check(holds(mda_middle, TEXT), "the idle MDA monitor says nothing")
        check(any(row[:3 * 960] != bytes(3 * 960) for row in rows[14:734]),
              "the CGA's monitor shows no menu")


def whole_scan_lines(tavir, work):
    """Resized to 1500x700 and 700x500, every scan line keeps as many rows."""
    with Display(LARGE, window_manager=True) as display:
        run = display.start(tavir, ["--machine", "cga"], tempfile.mkdtemp(dir=work))
        run.wait_title("the menu", lambda t: " - mode 05h - " in t)
        # The 240 scan lines (with the border) twice: 640x480, letterboxed.
        for size, picture in (((1500, 700), (640, 480)), ((700, 500), (640, 480)),
                              ((1000, 740), (960, 720))):
            display.xdotool("windowsize", run.window, str(size[0]), str(size[1]))
            wait_for(f"the window at {size}", lambda: run.size() == size)
            small = picture[0] < 960
            run.wait_title(f"the title at {size}", lambda t: (
                " - the window is too small to show every dot" in t) == small)
            rows = area(display.root_picture(), run.geometry())
            left, top = (size[0] - picture[0]) // 2, (size[1] - picture[1]) // 2
            times = picture[1] // 240
            shown = [row[3 * left:3 * (left + picture[0])] for row in rows[top:top + picture[1]]]
            # The menu's 200 active lines lie inside 20 lines of black border.
            lit = [y for y, row in enumerate(rows) if any(row)]
            check(lit and lit[0] == top + 20 * times and lit[-1] == top + 220 * times - 1,
                  f"{size}: the active area spans rows {lit[:1]} to {lit[-1:]}, not "
                  f"{top + 20 * times} to {top + 220 * times - 1}")
            for line in range(240):
                group = shown[line * times:(line + 1) * times]
                check(all(row == group[0] for row in group),
                      f"{size}: scan line {line} is not {times} equal rows")


def main():
    return run_parts(
        __doc__, ("Xvfb", "evilwm", "xdotool", "xwd"),
        (lambda t, m, work: messages(t, work),
         lambda t, m, work: pause_and_step(m, work),
         lambda t, m, work: saved_choices(t, work),
         lambda t, m, work: no_signal(t, work),
         lambda t, m, work: whole_scan_lines(t, work)),
        "window feedback under Xvfb: messages, recording mark, pause and step, saved choices, "
        "no signal, whole scan lines: passed")


if __name__ == "__main__":
    sys.exit(main())
