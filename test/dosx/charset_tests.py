#!/usr/bin/env python3
"""The simulated PC's character ROMs against DOSBox-X's: each case shows the
256 codes on one DOSBox-X machine (monochart's first chart on mda and
hercules; CHARSET.COM, the suite's own, in 80x25 text on cga, ega and
vgaonly, and with the EGA's 8x8 set on ega), cuts each code's glyph out of
the screenshot at the cell the dump's video memory puts it in, and finds for
each of our glyphs of the same cell size the nearest DOSBox-X glyph by dot
distance. A glyph matches when the nearest is the same code, or a code of
its stand-in group (STAND_INS). Each case fails below its floor, the count
its ROM reaches, so that no
change makes a set less like the PC's; below GOAL it says so. It also
fails when more of our glyphs than the fonts bring are DOSBox-X's dot for
dot (its ceiling), or any drawn one is (drawn_glyphs.txt). This judges
only that each glyph is recognisably the PC's: the shapes are our own, and
what DOSBox-X shows is a measurement, never a source of them.

    charset_tests.py --list
    charset_tests.py --case NAME --dos-dir DIR --roms DIR --charset CHARSET.COM --helper KEYDUMP.COM \\
                     --gate KEYGATE.COM --modules DIR [--work DIR]

Exit status 0 pass, 1 fail, 77 skipped (a tool or an executable is missing).
"""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
import dos_keys  # noqa: E402
import dos_tests  # noqa: E402
import dosx_run  # noqa: E402
import pictures  # noqa: E402

SKIP = dos_tests.SKIP
GOAL = 250
# Our drawings beside the fonts' glyphs, and the codes drawn by rule (the
# blanks, and B0h-DFh: shades, box lines, blocks), which are the same on any
# PC and may well be dot for dot DOSBox-X's.
DRAWN = os.path.join(HERE, "..", "..", "tools", "charrom", "drawn_glyphs.txt")
RULED = {0x00, 0x20, 0xFF} | set(range(0xB0, 0xE0))

# Codes that may stand in for each other: they look alike in any PC font,
# so the nearest of one may fairly be the other. Only the blanks: every
# other code's glyph differs from every other's on the PC, and ours match
# them code for code.
STAND_INS = [
    {0x00, 0x20, 0xFF},  # blank
]


class Case:
    def __init__(self, name, machine, program, rom, rom_lines, cell_dots, cell_lines, active, segment, floor,
                 ceiling, words=()):
        self.name, self.machine, self.program, self.words = name, machine, program, words
        self.floor = floor                                   # the matches the ROM reaches
        self.ceiling = ceiling                               # the most glyphs dot for dot DOSBox-X's
        self.rom, self.rom_lines = rom, rom_lines            # our ROM file and its lines a glyph
        self.cell_dots, self.cell_lines = cell_dots, cell_lines
        self.active = active                                 # DOSBox-X's active area in dots
        self.segment = segment                               # the text memory


CASES = {c.name: c for c in (
    Case("charset_cga", "cga", "CHARSET.COM", "rom_8x8.bin", 8, 8, 8, (640, 200), 0xB800, 253, 30),
    Case("charset_ega", "ega", "CHARSET.COM", "rom_8x14.bin", 14, 8, 14, (640, 350), 0xB800, 253, 25),
    Case("charset_ega_8x8", "ega", "CHARSET.COM", "rom_8x8.bin", 8, 8, 8, (640, 344), 0xB800, 253, 30, ("8",)),
    Case("charset_vgaonly", "vgaonly", "CHARSET.COM", "rom_8x16.bin", 16, 9, 16, (720, 400), 0xB800, 253, 42),
    Case("charset_mda", "mda", "MONOCHRT.COM", "rom_8x14.bin", 14, 9, 14, (720, 350), 0xB000, 253, 25),
    Case("charset_hercules", "hercules", "MONOCHRT.COM", "rom_8x14.bin", 14, 9, 14, (720, 350), 0xB000, 253, 25),
)}


def stand_ins(code):
    for group in STAND_INS:
        if code in group:
            return group
    return {code}


def our_glyphs(path, lines, cell_dots):
    """Our ROM's 256 glyphs as cells: one int a line, bit cell_dots-1 the
    leftmost dot; a 9-dot cell's 9th dot repeats the 8th for C0h-DFh."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != 256 * lines:
        raise ValueError(f"{path}: {len(data)} bytes, not 256 glyphs of {lines} lines")
    glyphs = []
    for code in range(256):
        cell = []
        for line in data[code * lines:(code + 1) * lines]:
            if cell_dots == 9:
                line = line << 1 | (line & 1 if 0xC0 <= code <= 0xDF else 0)
            cell.append(line)
        glyphs.append(tuple(cell))
    return glyphs


def plain_attribute(attr, mono):
    """A cell whose lit dots are exactly its glyph's: a foreground on black,
    no underline (MDA foreground 1), no blink."""
    if mono:
        return attr & 0xF0 == 0 and attr & 0x07 not in (0, 1)
    return attr == 0x07


def cell_of_each_code(memory, mono, rows):
    """The first (column, row) that shows each code plainly."""
    cells = {}
    for row in range(rows):
        for column in range(80):
            at = 2 * (row * 80 + column)
            code, attr = memory[at], memory[at + 1]
            if code not in cells and plain_attribute(attr, mono):
                cells[code] = (column, row)
    return cells


def cut_glyph(grid, column, row, case):
    """A cell of the screenshot as lit dots: one int a line."""
    cell = []
    for line in range(case.cell_lines):
        pixels = grid.line(row * case.cell_lines + line, column * case.cell_dots, case.cell_dots)
        bits = 0
        for k in range(case.cell_dots):
            bits = bits << 1 | (max(pixels[3 * k:3 * k + 3]) >= 0x40)
        cell.append(bits)
    return tuple(cell)


def lit_dots(glyph, dots):
    return [(x, y) for y, line in enumerate(glyph) for x in range(dots) if line >> (dots - 1 - x) & 1]


# Past this many dots a lit dot counts as unmatched, however far it is.
FAR = 3
# A glyph may sit a dot aside (or up or down) in the other set for this cost:
# two fonts place their shapes in the cell a little differently.
SHIFTS = [(dx, dy, abs(dx) + abs(dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]


class Shape:
    """A glyph's lit dots and, for every place in its cell, how far the
    nearest lit dot is (at most FAR)."""

    def __init__(self, glyph, dots):
        self.dots = lit_dots(glyph, dots)
        self.width, self.lines = dots, len(glyph)
        self.far = {}
        for y in range(self.lines):
            for x in range(dots):
                self.far[(x, y)] = min([FAR] + [((x - u) ** 2 + (y - v) ** 2) ** 0.5 for u, v in self.dots])

    def reach(self, dots, dx, dy):
        """How far dots moved by (dx, dy) lie from this shape's: FAR each
        off the cell or when this shape has none."""
        return sum(self.far.get((x + dx, y + dy), FAR) for x, y in dots)


def distance(a, b):
    """The dot distance of two shapes: how far each one's dots lie from the
    other's (a shape drawn a dot thinner or a dot aside is near, not far),
    at the best placement of one over the other."""
    return min(b.reach(a.dots, dx, dy) + a.reach(b.dots, -dx, -dy) + cost for dx, dy, cost in SHIFTS)


def show(glyph, dots):
    return [format(line, f"0{dots}b").replace("0", ".").replace("1", "#") for line in glyph]


def judge(ours, theirs, cell_dots):
    """For each of our codes, whether the nearest DOSBox-X glyph is the same
    code (or a stand-in); the misses as (code, the nearer codes, (distance to
    the same code, the least distance))."""
    their_shapes = {code: Shape(glyph, cell_dots) for code, glyph in theirs.items()}
    misses = []
    for code, glyph in enumerate(ours):
        if code not in theirs:
            misses.append((code, None, None))
            continue
        shape = Shape(glyph, cell_dots)
        distances = {other: round(distance(shape, s), 3) for other, s in their_shapes.items()}
        best = min(distances.values())
        nearest = {other for other, d in distances.items() if d == best}
        if distances[code] != best or not nearest <= stand_ins(code):
            misses.append((code, sorted(nearest - stand_ins(code)), (distances[code], best)))
    return misses


def same_shape(ours, theirs, dots):
    """Whether our glyph is DOSBox-X's dot for dot, at any of the placements
    the distance tries."""
    mine, their_dots = lit_dots(ours, dots), set(lit_dots(theirs, dots))
    return any({(x + dx, y + dy) for x, y in mine} == their_dots for dx, dy, _ in SHIFTS)


def identical_glyphs(ours, theirs, dots):
    """Our codes, apart from those drawn by rule, whose glyph is DOSBox-X's
    own: a font may happen to draw a simple sign as the PC does, but more of
    them than the fonts bring means a shape was taken from the PC's."""
    return [code for code in range(256)
            if code not in RULED and code in theirs and same_shape(ours[code], theirs[code], dots)]


def drawn_codes(path, lines):
    """The codes drawn_glyphs.txt draws at this line count."""
    codes = []
    with open(path) as f:
        for text in f:
            words = text.split()
            if len(words) == 3 and words[0] == "glyph" and int(words[2]) == lines:
                codes.append(int(words[1], 16))
    return codes


def run_case(options):
    case = CASES[options.case]
    folder = os.path.join(options.work, case.name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    program = options.charset if case.program == "CHARSET.COM" else os.path.join(options.dos_dir, case.program)
    rom = os.path.join(options.roms, case.rom)
    for path in (program, rom):
        if not os.path.exists(path):
            print(f"skipped: {path} has not been built")
            return SKIP
    result = dosx_run.run(program, case.machine, dos_keys.key_bytes("Esc Esc Esc"), options.helper,
                          options.gate, case.words, os.path.join(folder, "dosx"), "386", options.modules,
                          options.node, options.timeout)
    if not result.steps:
        print(f"{case.name}: FAILED: no key wait in DOSBox-X (exit {result.exit_code})")
        return 1
    frame = pictures.Frame(result.step_shot(0, "PPM"))
    grid = pictures.dosx_grid(frame, *case.active)
    mono = case.segment == 0xB000
    cells = cell_of_each_code(result.steps[0].memory(case.segment), mono, case.active[1] // case.cell_lines)
    theirs = {code: cut_glyph(grid, column, row, case) for code, (column, row) in cells.items()}
    ours = our_glyphs(rom, case.rom_lines, case.cell_dots)
    misses = judge(ours, theirs, case.cell_dots)
    matched = 256 - len(misses)

    # Both sets side by side, to look at.
    with open(os.path.join(folder, "glyphs.txt"), "w") as out:
        for code in range(256):
            theirs_shown = show(theirs[code], case.cell_dots) if code in theirs else ["?"] * case.cell_lines
            out.write(f"{code:02X}h  ours | DOSBox-X\n")
            for a, b in zip(show(ours[code], case.cell_dots), theirs_shown):
                out.write(f"  {a}  {b}\n")
    missed = ", ".join(f"{code:02X}h" + ("(not on the screen)" if nearest is None else
                                          f"(nearest {'/'.join(f'{n:02X}h' for n in nearest) or 'tie'}"
                                          f", distance {d[0]:g} against {d[1]:g})")
                       for code, nearest, d in misses)
    print(f"{case.name}: {matched} of 256 glyphs of our {case.cell_dots}x{case.cell_lines} ROM are nearest to "
          f"DOSBox-X's {case.machine} glyph of the same code" + (f"; not: {missed}" if misses else ""))
    same = identical_glyphs(ours, theirs, case.cell_dots)
    print(f"{case.name}: {len(same)} glyphs, none drawn by rule, are dot for dot DOSBox-X's"
          + (f": {', '.join(f'{code:02X}h' for code in same)}" if same else ""))
    failed = False
    for code in drawn_codes(options.drawn, case.rom_lines):
        if code in same:
            print(f"{case.name}: FAILED: drawn glyph {code:02X}h is the reference's own shape")
            failed = True
    if len(same) > case.ceiling:
        print(f"{case.name}: FAILED: more than the ceiling of {case.ceiling} glyphs identical to DOSBox-X's")
        failed = True
    if matched < case.floor:
        print(f"{case.name}: FAILED: fewer than the floor of {case.floor} (both sets in {folder}/glyphs.txt)")
        failed = True
    if failed:
        return 1
    if matched < GOAL:
        print(f"{case.name}: below the goal of {GOAL} (both sets in {folder}/glyphs.txt)")
    return 0


def main():
    parser = dosx_run.case_arguments(__doc__)
    parser.add_argument("--roms", help="folder of our ROMs (rom_8x8.bin, rom_8x14.bin, rom_8x16.bin)")
    parser.add_argument("--charset", help="CHARSET.COM")
    parser.add_argument("--drawn", default=DRAWN, help="the glyphs drawn by hand (drawn_glyphs.txt)")
    options = parser.parse_args()
    needed = {"the KEYDUMP.COM helper": options.helper,
              "the KEYGATE.COM helper": options.gate}
    return dosx_run.run_case_script(options, list(CASES), needed, run_case, SKIP,
                                    (dos_tests.Failure, RuntimeError))

if __name__ == "__main__":
    sys.exit(main())
