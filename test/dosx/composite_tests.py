#!/usr/bin/env python3
"""The host's composite monitor against DOSBox-X's composite CGA
(machine cga_composite, an old-style IBM board): tavir's test card in mode 4,
in mode 6 with the colour burst on (key 2 clears 3D8h bit 2), and in mode 5
(burst off), the mean colour of each patch of the card compared in CIE L*a*b*.

    composite_tests.py --list
    composite_tests.py --case NAME --dos-dir DIR --host-dir DIR --helper KEYDUMP.COM \\
                       --gate KEYGATE.COM --modules DIR [--work DIR]

Exit status 0 pass, 1 fail, 77 skipped (a tool or an executable is missing).

The tolerance, and why. The two decoders are written apart, from the same
published measurements of the card: they agree on which hue each colour and
each dot pattern gives, but not on the last few per cent of every step:
different luma and chroma filters (how much of a grating's pattern is left
as colour), a different gain of the chroma against the burst (DOSBox-X's
colours are less saturated: C* about 80 % of ours), and the luminance mixing
of the intensity bit. Measured per patch (the figures are printed on every
run), the colour screens differ by at most about 25 CIE76 units, 14 on
average, and by at most 30 degrees of hue. The limits below sit a little
above that: a hue turned by a quarter cycle of the carrier (90 degrees), a
colour swapped for another, a missing or wrongly gated burst or a wrong card
style gives 40 units or more on the saturated patches, so the test still
catches every fault that changes what a user would call the colour.
- colour screens: every patch within 30 CIE76 units, their mean within 15,
  and, where both are coloured (C* 20 or more), the hue within 35 degrees;
- the burst-off screen: both pictures grey (C* at most 6: DOSBox-X leaves a
  faint tint) and, patch by patch, L* within 8.
Known difference (named where applied): DOSBOX_X_BW_FULL_WHITE. With the
burst off DOSBox-X shows colours 11 and 13 (palette 2's cyan and magenta with
intensity) as full white, as bright as colour 15. On an old board the
composite level of a chromatic colour is 0.72 x the chroma square wave plus
0.28 x intensity, so its mean, which is what a black-and-white picture
shows, is 0.64 of white: light grey, darker than colour 15. The host shows
that; the patches painted with those colours are not compared for L*.
"""

import math
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
import dos_keys  # noqa: E402
import dos_tests  # noqa: E402
import dosx_run  # noqa: E402
import pictures  # noqa: E402

SKIP = dos_tests.SKIP

# The test card's patches (docs/testcard, tools/testcard), as rectangles of
# the 640x200 active area: (first dot, end dot, first scan line, end line),
# each a few dots inside its element so that the decoders' different
# smearing of the edges stays out.
PATCHES = {
    "side stripe, left, upper": (40, 62, 40, 100),
    "side stripe, left, lower": (40, 62, 108, 168),
    "side stripe, right, upper": (578, 600, 40, 100),
    "side stripe, right, lower": (578, 600, 108, 168),
    "grey steps, dark 1": (180, 206, 61, 71),
    "grey steps, light 1": (216, 254, 61, 71),
    "grey steps, dark 2": (264, 290, 61, 71),
    "grey steps, light 2": (300, 340, 61, 71),
    "grey steps, dark 3": (350, 376, 61, 71),
    "grey steps, light 3": (386, 424, 61, 71),
    "grey steps, dark 4": (434, 460, 61, 71),
    "colour bar 1": (134, 198, 78, 90),
    "colour bar 2": (210, 276, 78, 90),
    "colour bar 3": (288, 352, 78, 90),
    "colour bar 4": (364, 430, 78, 90),
    "colour bar 5": (442, 506, 78, 90),
    "grating 1": (180, 220, 120, 140),
    "grating 2": (252, 308, 120, 140),
    "grating 3": (330, 386, 120, 140),
    "grating 4": (404, 466, 120, 140),
    "bottom band, light, left": (200, 280, 160, 178),
    "bottom band, dark block": (294, 346, 160, 178),
    "bottom band, light, right": (360, 440, 160, 178),
    "grid field, left": (74, 96, 39, 47),
    "grid field, right": (542, 566, 39, 47),
}

# Mode 5's patches painted with palette 2's colours 11 and 13, alone or
# dithered with them (DOSBOX_X_BW_FULL_WHITE).
MODE5_LIGHT_COLOURS = {name for name in PATCHES
                       if name.startswith(("side stripe", "colour bar", "bottom band"))}

# Case name: (menu keys to the screen, mode, burst on).
CASES = {
    "composite_mode4": ("Down*5 Enter", 4, True),
    "composite_mode6_burst_on": ("Down*7 Enter 2", 6, True),
    "composite_mode5": ("Down*6 Enter", 5, False),
}
ENTRY = {4: 5, 5: 6, 6: 7}

PATCH_DE = 30.0
MEAN_DE = 15.0
HUE_DEGREES = 35.0
COLOURED_C = 20.0
GREY_C = 6.0
GREY_L = 8.0


def lab(rgb):
    """sRGB (0-255) to CIE L*a*b* under D65."""
    def linear(v):
        v /= 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def mean_colour(grid, patch):
    x0, x1, y0, y1 = patch
    total, count = [0, 0, 0], 0
    for y in range(y0, y1):
        line = grid.line(y, x0, x1 - x0)
        for k in range(0, len(line), 3):
            for c in range(3):
                total[c] += line[k + c]
            count += 1
    return [t / count for t in total]


def compare(host_ppm, dosx_ppm, mode, burst_on):
    """Per-patch figures (printed) and the problems found."""
    host = pictures.host_grid(pictures.Frame(host_ppm), mono=False)
    dosx = pictures.dosx_grid(pictures.Frame(dosx_ppm), 640, 200)
    problems, distances = [], []
    print(f"{'patch':27} {'host RGB':>13} {'DOSBox-X RGB':>13}  dE76    dL*  C* host/dosx  dhue")
    for name, patch in PATCHES.items():
        h, d = mean_colour(host, patch), mean_colour(dosx, patch)
        lh, ld = lab(h), lab(d)
        de = math.dist(lh, ld)
        ch, cd = math.hypot(lh[1], lh[2]), math.hypot(ld[1], ld[2])
        dhue = (math.degrees(math.atan2(lh[2], lh[1]) - math.atan2(ld[2], ld[1])) + 180) % 360 - 180
        distances.append(de)
        print(f"{name:27} {'%3d %3d %3d' % tuple(h):>13} {'%3d %3d %3d' % tuple(d):>13} {de:5.1f} "
              f"{lh[0] - ld[0]:6.1f}  {ch:5.1f}/{cd:5.1f} {dhue:6.1f}")
        if burst_on:
            if de > PATCH_DE:
                problems.append(f"{name}: dE76 {de:.1f} > {PATCH_DE}")
            if ch >= COLOURED_C and cd >= COLOURED_C and abs(dhue) > HUE_DEGREES:
                problems.append(f"{name}: hue {dhue:.1f} degrees apart")
        else:
            if ch > GREY_C or cd > GREY_C:
                problems.append(f"{name}: not grey with the burst off (C* {ch:.1f} / {cd:.1f})")
            light = mode == 5 and name in MODE5_LIGHT_COLOURS  # DOSBOX_X_BW_FULL_WHITE
            if not light and abs(lh[0] - ld[0]) > GREY_L:
                problems.append(f"{name}: L* {lh[0]:.1f} against {ld[0]:.1f}")
    mean = sum(distances) / len(distances)
    print(f"mean dE76 {mean:.1f}, largest {max(distances):.1f}")
    if burst_on and mean > MEAN_DE:
        problems.append(f"mean dE76 {mean:.1f} > {MEAN_DE}")
    return problems


def run_case(options):
    keys, mode, burst_on = CASES[options.case]
    folder = os.path.join(options.work, options.case)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    leave = f" Esc Up*{ENTRY[mode]} Up Enter"  # back to the menu, up to Exit
    result = dosx_run.run(os.path.join(options.dos_dir, "TAVIR.EXE"), "cga_composite",
                          dos_keys.key_bytes(keys + leave), options.helper, options.gate, (),
                          os.path.join(folder, "dosx"), "386", options.modules, options.node,
                          options.timeout)
    # The screen as the keys leave it: the key read before the first leaving key.
    indices, _ = dos_tests.key_step_indices(keys + leave)
    step = indices[len(dos_keys.key_list(keys))]
    dosx_ppm = result.step_shot(step, "PPM")
    dos_tests.check(os.path.exists(dosx_ppm), f"DOSBox-X left no screenshot at key read {step}")
    dos_tests.check(result.steps[step].mode == mode,
                    f"DOSBox-X in mode {result.steps[step].mode}, not {mode}")
    host_png = os.path.join(folder, "host.png")
    subprocess.run([os.path.join(options.host_dir, "tavir"), "--machine", "cga", "--headless",
                    "--monitor", "composite", "--picture", "dots", "--key-interval", "0",
                    "--keys", f"{keys} shot:{host_png}"],
                   capture_output=True, timeout=60)
    dos_tests.check(os.path.exists(host_png), "the host wrote no picture")
    host_ppm = pictures.convert(options.node, [host_png], HERE)[0]
    problems = compare(host_ppm, dosx_ppm, mode, burst_on)
    if problems:
        raise dos_tests.Failure(f"{len(problems)} patches differ:\n  " + "\n  ".join(problems))
    print(f"{options.case}: the host's composite picture agrees with DOSBox-X's cga_composite")
    return 0


def main():
    options = dosx_run.case_arguments(__doc__, CASES).parse_args()
    needed = {"TAVIR.EXE": os.path.join(options.dos_dir or "", "TAVIR.EXE"),
              "the host tavir": os.path.join(options.host_dir or "", "tavir"),
              "KEYDUMP.COM": options.helper, "KEYGATE.COM": options.gate}
    return dosx_run.run_case_script(options, list(CASES), needed, run_case, SKIP,
                                    (dos_tests.Failure, RuntimeError))

if __name__ == "__main__":
    sys.exit(main())
