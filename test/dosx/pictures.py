"""The host's monitor pictures against DOSBox-X's screenshots of the same key
waits, both brought to the adapter's own grid: graphics (and text with one
or two scan lines a row, as in 160x100) dot for dot over the 640x200 active
area; other text by the colours of each character cell, since the two fonts
differ; the MDA by each cell's attribute effect (dark, normal, bright,
underline), so that neither the phosphor's tint nor the font matters.

Cells that blink (attribute bit 7 while the mode control register's blink bit
is set) and the cursor's cell are left out: DOSBox-X draws them in whatever
phase its own clock is in when the screenshot is taken.
"""

import functools
import os
import subprocess

# Host picture geometry (sim/video/indexed_frame.h): the colour monitor's
# 640x200 active area at (40, 40), every scan line twice; the monochrome
# monitor's 720x350 at (16, 12); the EGA's 350-line text, 640 dots at
# (40, 65); the VGA's 400-line text, 720 dots at (0, 40) (640 of 8-dot
# characters at (40, 40)).
HOST_COLOUR = (40, 40, 640, 200, 2)
HOST_MONO = (16, 12, 720, 350, 1)
HOST_EGA_TEXT = (40, 65, 640, 350, 1)
HOST_VGA_TEXT = (0, 40, 720, 400, 1)


class Frame:
    """A PPM picture: width, height and RGB bytes."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        # Four header fields, each ended by one white-space byte; the pixels
        # follow at once (their first byte may itself look like white space).
        fields, at = [], 0
        while len(fields) < 4:
            end = at
            while data[end:end + 1] not in (b" ", b"\n", b"\t", b"\r"):
                end += 1
            fields.append(data[at:end])
            at = end + 1
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError(f"{path}: not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at:]
        if len(self.pixels) != self.width * self.height * 3:
            raise ValueError(f"{path}: {len(self.pixels)} bytes of pixels")

    def row(self, y, x0, count):
        """count pixels of row y from x0, as bytes."""
        start = (y * self.width + x0) * 3
        return self.pixels[start:start + 3 * count]


class Grid:
    """A picture seen as width x height dots: dot (x, y) is the frame pixel
    (x0 + x * sx, y0 + y * sy), sx and sy whole or fractional scales."""

    def __init__(self, frame, x0, y0, width, height, scale_x, scale_y):
        self.frame, self.x0, self.y0 = frame, x0, y0
        self.width, self.height, self.scale_x, self.scale_y = width, height, scale_x, scale_y

    def line(self, y, x=0, count=None):
        count = self.width - x if count is None else count
        fy = self.y0 + int(y * self.scale_y)
        if self.scale_x == 1:
            return self.frame.row(fy, self.x0 + x, count)
        return b"".join(self.frame.row(fy, self.x0 + int((x + k) * self.scale_x), 1) for k in range(count))


def host_grid(frame, mono):
    x0, y0, width, height, line_repeat = HOST_MONO if mono else HOST_COLOUR
    return Grid(frame, x0, y0, width, height, 1, line_repeat)


def dosx_grid(frame, width, height):
    """DOSBox-X draws no border: its frame is the active area, at some scale."""
    return Grid(frame, 0, 0, width, height, frame.width / width, frame.height / height)


def colours_of(pixels):
    return {pixels[k:k + 3] for k in range(0, len(pixels), 3)}


@functools.lru_cache(maxsize=None)
def luminance_class(pixel):
    """0 dark, 1 normal, 2 bright, whatever the phosphor's colour."""
    level = max(pixel)
    return 0 if level < 0x40 else 1 if level < 0xD0 else 2


def mda_effect(grid, column, row, code):
    """The look of an MDA cell, as far as it does not depend on the font:
    the ground's luminance class, the glyph's class (None where no dot
    differs from the ground), and whether the underline shows. For codes
    other than C0h-DFh the 9th dot column is the ground, so its lines 0-12
    give the ground and its line 13 the underline, whatever the glyph."""
    cell = b"".join(grid.line(row * 14 + line, column * 9, 9) for line in range(14))
    return _cell_effect(cell, 0xC0 <= code <= 0xDF)


@functools.lru_cache(maxsize=65536)
def _cell_effect(cell, line_drawing):
    """mda_effect of a cell's 9x14 pixels (most cells repeat: cached); for
    the line-drawing codes the levels the cell shows instead of the ground."""
    levels = [[luminance_class(p) for p in pixels_of(cell[line * 27:(line + 1) * 27])] for line in range(14)]
    if line_drawing:
        # No dot of a line-drawing cell is the ground in every font (a heavy
        # font lights more than half of some pieces), so which of its two
        # levels is the ground is left open: the levels it shows are compared.
        flat = [level for line in levels for level in line]
        shown = tuple(sorted(set(flat)))
        return shown, None, min(flat) == 0 and all(levels[13])
    else:
        ground = max(set(line[8] for line in levels[:13]), key=[line[8] for line in levels[:13]].count)
        underline = ground == 0 and levels[13][8] > 0
    glyph = [level for line in levels for level in line[:8] if level != ground]
    return ground, max(glyph) if glyph else None, underline


def pixels_of(data):
    return [data[k:k + 3] for k in range(0, len(data), 3)]


class Layout:
    """What the picture of one key wait holds, from the dump and the host's
    view of the adapter."""

    def __init__(self, kind, columns=80, rows=25, cell_dots=8, cell_lines=8, skipped=(), skipped_lines=(),
                 host_area=HOST_COLOUR):
        self.kind = kind                # "dots", "cells", "mda" or "none" (not compared)
        self.columns, self.rows = columns, rows
        self.cell_dots, self.cell_lines = cell_dots, cell_lines
        # Where the host's frame holds the active area: (x0, y0, width,
        # height, line repeat); the EGA's and VGA's 350- and 400-line text
        # fill a frame of their own.
        self.host_area = host_area
        self.skipped = set(skipped)     # (column, row) of blinking cells and the cursor
        self.skipped_lines = set(skipped_lines)  # dot lines left out
        self.codes = b""                # MDA: the character code of each cell


def hex_colour(pixel):
    return pixel.hex()


def compare_dots(host, dosx, layout, width, height):
    """Dot for dot over the active area, but for the skipped cells."""
    problems = []
    for y in range(height):
        if y in layout.skipped_lines:
            continue
        a, b = host.line(y, 0, width), dosx.line(y, 0, width)
        if a == b:
            continue
        row = y // layout.cell_lines
        differing = [k // 3 for k in range(0, len(a), 3) if a[k:k + 3] != b[k:k + 3]
                     and (k // 3 // layout.cell_dots, row) not in layout.skipped]
        if differing:
            first = differing[0]
            problems.append(f"dot line {y}: {len(differing)} dots differ, first at x={first} "
                            f"(host {hex_colour(a[first * 3:first * 3 + 3])}, "
                            f"DOSBox-X {hex_colour(b[first * 3:first * 3 + 3])})")
    return problems


def frame_cell_colours(frame, x0, y0, width, height, line_step=1):
    found = set()
    for y in range(y0, y0 + height, line_step):
        found |= colours_of(frame.row(y, x0, width))
    return found


def compare_cells(host_frame, dosx_frame, layout):
    """Each cell's colours: on the host a cell_dots x cell_lines piece of its
    active area (layout.host_area); in DOSBox-X the frame divided evenly into the cells (which
    may be 8, 9 or 16 pixels wide and 8, 14 or 16 high there)."""
    x0, y0, _, _, line_repeat = layout.host_area
    cell_width = dosx_frame.width / layout.columns
    cell_height = dosx_frame.height / layout.rows
    problems = []
    for row in range(layout.rows):
        for column in range(layout.columns):
            if (column, row) in layout.skipped:
                continue
            a = frame_cell_colours(host_frame, x0 + column * layout.cell_dots,
                                   y0 + row * layout.cell_lines * line_repeat, layout.cell_dots,
                                   layout.cell_lines * line_repeat, line_repeat)
            b = frame_cell_colours(dosx_frame, round(column * cell_width), round(row * cell_height),
                                   round((column + 1) * cell_width) - round(column * cell_width),
                                   round((row + 1) * cell_height) - round(row * cell_height))
            if a != b:
                problems.append(f"cell ({column},{row}): host colours {sorted(map(hex_colour, a))}, "
                                f"DOSBox-X {sorted(map(hex_colour, b))}")
    return problems


# Codes every font draws with some dots: the printable ASCII characters.
DRAWN_IN_EVERY_FONT = range(0x21, 0x7F)


def compare_mda(host, dosx, layout, codes):
    """codes: the character code of each cell, row by row."""
    problems = []
    for row in range(25):
        for column in range(80):
            if (column, row) in layout.skipped:
                continue
            code = codes[row * 80 + column]
            a, b = mda_effect(host, column, row, code), mda_effect(dosx, column, row, code)
            if a[1] is None or b[1] is None:
                # A glyph one font leaves blank says nothing about the attribute.
                if code not in DRAWN_IN_EVERY_FONT:
                    a, b = (a[0], None, a[2]), (b[0], None, b[2])
            if a != b:
                problems.append(f"MDA cell ({column},{row}) code {code:02X}h: host (ground, glyph, underline) "
                                f"{a}, DOSBox-X {b}")
    return problems


def compare(host_ppm, dosx_ppm, layout):
    """Differences between the two pictures of one key wait, as messages."""
    if layout.kind == "none":
        return []
    host_frame, dosx_frame = Frame(host_ppm), Frame(dosx_ppm)
    if layout.kind == "mda":
        host = host_grid(host_frame, mono=True)
        dosx = dosx_grid(dosx_frame, 720, 350)
        return compare_mda(host, dosx, layout, layout.codes)
    if layout.kind == "dots":
        x0, y0, width, height, line_repeat = layout.host_area
        host = Grid(host_frame, x0, y0, width, height, 1, line_repeat)
        return compare_dots(host, dosx_grid(dosx_frame, width, height), layout, width, height)
    return compare_cells(host_frame, dosx_frame, layout)


def convert(node, png_files, tool_dir):
    """PNG -> PPM next to each file, in one Node run."""
    if png_files:
        subprocess.run([node, os.path.join(tool_dir, "png_to_ppm.js"), *png_files], check=True, timeout=120)
    return [f[:-4] + ".ppm" for f in png_files]
