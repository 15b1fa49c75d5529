#!/usr/bin/env python3
"""The character ROM maker on bad input: each case a glyph source file and a
drawn glyph file with one fault; charrom must fail (exit 1) with a message
that names the file and line of the fault (or what is missing), and write no
ROM. One good pair shows the fixture itself is sound: it makes three ROMs of
the right sizes, 00h, 20h and FFh blank.

    charrom_errors.py --charrom CHARROM --font-dir DIR
"""

import argparse
import os
import subprocess
import sys
import tempfile

# A minimal good pair: every code from the Terminus faces, 07h and 0Eh (which
# they lack) drawn, the 8-line set reduced from the 14-line one.
GOOD_SOURCES = """font t14 ter-u14b_ibm437.pcf.gz cp437
font t16 ter-u16b_ibm437.pcf.gz cp437
font f8x13 8x13.pcf.gz unicode
take 14 t14 0 0 : 01-FE
take 16 t16 0 0 : 01-FE
take 8 reduced 0 0 : 01-FE
"""
FILLED = "\n".join(["#" * 8] * 16)


def drawn(rows, codes=(0x07, 0x0E)):
    return "".join(f"glyph {code:02X} {r}\n" + "\n".join(["..####.."] * r) + "\n"
                   for code in codes for r in rows)


GOOD_DRAWN = drawn((8, 14, 16))

# (name, sources, drawn, what the message must hold); the drawn glyph
# file's good part ends on line 82. {folder} is the cases' folder.
CASES = [
    ("unknown keyword", GOOD_SOURCES + "glyph 41 8\n", GOOD_DRAWN, "sources.txt:7: expected"),
    ("unknown font", GOOD_SOURCES + "take 14 nofont 0 0 : 41\n", GOOD_DRAWN, "sources.txt:7: no font nofont"),
    ("bad code", GOOD_SOURCES + "take 14 t14 0 0 : 4G\n", GOOD_DRAWN, "sources.txt:7: \"4G\" is not a code"),
    ("backward range", GOOD_SOURCES + "take 14 t14 0 0 : 50-40\n", GOOD_DRAWN, "sources.txt:7:"),
    ("no codes", GOOD_SOURCES + "take 14 t14 0 0 :\n", GOOD_DRAWN, "sources.txt:7: no codes"),
    ("no colon", GOOD_SOURCES + "take 14 t14 0 0 41\n", GOOD_DRAWN, "sources.txt:7: expected ':'"),
    ("odd height", GOOD_SOURCES + "take 12 t14 0 0 : 41\n", GOOD_DRAWN, "sources.txt:7: the ROMs have"),
    ("reduced not 8", GOOD_SOURCES + "take 14 reduced 0 0 : 41\n", GOOD_DRAWN, "sources.txt:7: \"reduced\""),
    ("reduced placement not 8", GOOD_SOURCES + "take 14 f8x13 0 0 bold reduced : 41\n", GOOD_DRAWN,
     "sources.txt:7: \"reduced\" shows a 14-line placement in 8 lines"),
    ("reduced placement leaves the cell", GOOD_SOURCES + "take 8 f8x13 0 5 reduced : 41\n", GOOD_DRAWN,
     "sources.txt:7: the glyph of 41h leaves the cell"),
    ("font twice", GOOD_SOURCES + "font t14 8x13.pcf.gz unicode\n", GOOD_DRAWN, "sources.txt:7: the font name t14"),
    ("bad encoding", GOOD_SOURCES + "font x 8x13.pcf.gz latin1\n", GOOD_DRAWN, "sources.txt:7: expected \"font"),
    ("missing font file", GOOD_SOURCES + "font x nothere.pcf.gz unicode\n", GOOD_DRAWN, "nothere.pcf.gz: cannot open"),
    ("not a font", GOOD_SOURCES + "font x {folder}/drawn.txt unicode\n", GOOD_DRAWN, "drawn.txt: not a PCF font"),
    # 8x13's capitals reach line 10: a glyph 5 lines lower leaves the 14-line cell.
    ("leaves the cell", GOOD_SOURCES + "take 14 f8x13 0 5 : 41\n", GOOD_DRAWN,
     "sources.txt:7: the glyph of 41h leaves the cell"),
    ("a code without glyph", GOOD_SOURCES.replace("01-FE", "01-40 42-FE", 1), GOOD_DRAWN,
     "the 14-line set has no glyph for 41h"),
    ("drawn twice", GOOD_SOURCES, GOOD_DRAWN + drawn((8,), (0x07,)), "drawn.txt:83: the glyph is drawn twice"),
    ("drawn odd height", GOOD_SOURCES, GOOD_DRAWN + drawn((9,), (0x41,)), "drawn.txt:83: no ROM of 9 lines"),
    ("drawn short line", GOOD_SOURCES, GOOD_DRAWN + "glyph 41 8\n" + "\n".join(["..##.."] * 8) + "\n",
     "drawn.txt:84: expected 8 dots"),
    ("drawn too few lines", GOOD_SOURCES, GOOD_DRAWN + "glyph 41 8\n..####..\n", "drawn.txt:85: expected 8 dots"),
    ("drawn bad header", GOOD_SOURCES, GOOD_DRAWN + "glyph 41\n", "drawn.txt:83: expected \"glyph HH LINES\""),
]


def run(charrom, font_dir, folder, sources, drawn_text):
    paths = {name: os.path.join(folder, name) for name in ("sources.txt", "drawn.txt")}
    with open(paths["sources.txt"], "w") as f:
        f.write(sources.replace("{folder}", os.path.relpath(folder, font_dir)))
    with open(paths["drawn.txt"], "w") as f:
        f.write(drawn_text)
    out = os.path.join(folder, "out")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))
    result = subprocess.run([charrom, font_dir, paths["sources.txt"], paths["drawn.txt"],
                             os.path.join(out, "roms.cpp"), out], capture_output=True, text=True)
    return result, out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--charrom", required=True)
    parser.add_argument("--font-dir", required=True)
    options = parser.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        result, out = run(options.charrom, options.font_dir, folder, GOOD_SOURCES, GOOD_DRAWN)
        sizes = {name: os.path.getsize(os.path.join(out, name)) for name in os.listdir(out)}
        want = {"roms.cpp": sizes.get("roms.cpp", 0), "rom_8x8.bin": 2048, "rom_8x14.bin": 3584,
                "rom_8x16.bin": 4096}
        if result.returncode != 0 or sizes != want or not sizes["roms.cpp"]:
            print(f"good input: exit {result.returncode}, files {sizes}: {result.stderr.strip()}")
            failures += 1
        else:
            for name, rows in (("rom_8x8.bin", 8), ("rom_8x14.bin", 14), ("rom_8x16.bin", 16)):
                data = open(os.path.join(out, name), "rb").read()
                for code in (0x00, 0x20, 0xFF):
                    if any(data[code * rows:(code + 1) * rows]):
                        print(f"good input: {name} {code:02X}h is not blank")
                        failures += 1
        for name, sources, drawn_text, message in CASES:
            result, out = run(options.charrom, options.font_dir, folder, sources, drawn_text)
            written = sorted(n for n in os.listdir(out) if n.endswith(".bin"))
            if result.returncode != 1 or message not in result.stderr or written:
                print(f"{name}: exit {result.returncode}, wrote {written}, said {result.stderr.strip()!r}; "
                      f"wanted exit 1 and {message!r}")
                failures += 1
    print(f"{len(CASES) + 1 - failures} of {len(CASES) + 1} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
