#!/usr/bin/env python3
"""Looks at a KEYDUMP dump: prints its header and the text screen, and writes
a PNG of the CGA graphics modes (4, 5, 6) or of mode 13h (pixel values as
grey levels), for a person checking a run by eye.

    tools/dump_view.py STEP003.BIN [--png out.png]

The dumps come from the DOS tests' KEYDUMP helper (test/dos/); their format is
read by the tests' own reader there.
"""

import argparse
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "test" / "dos"))
from dosbox_run import Dump  # noqa: E402

RGBI = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def write_png(path, width, height, rgb_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(row) for row in rgb_rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">2I5B", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))


def rgb(value):
    return [(value >> 16) & 255, (value >> 8) & 255, value & 255]


def cga_rows(dump):
    memory, control, select = dump.memory(0xB800), dump.bda[0x65], dump.bda[0x66]
    rows = []
    for y in range(200):
        line = memory[(y & 1) * 0x2000 + (y >> 1) * 80:][:80]
        row = []
        if control & 0x10:
            for byte in line:
                for bit in range(7, -1, -1):
                    row += rgb(RGBI[select & 15] if byte >> bit & 1 else 0)
        else:
            bright = 8 if select & 0x10 else 0
            if control & 0x04:
                base = [3, 4, 7]
            elif select & 0x20:
                base = [3, 5, 7]
            else:
                base = [2, 4, 6]
            colours = [select & 15] + [c + bright for c in base]
            for byte in line:
                for shift in (6, 4, 2, 0):
                    pixel = byte >> shift & 3
                    row += rgb(RGBI[colours[pixel]]) * 2
        rows.append(row)
    return 640, 200, rows


def vga_rows(dump):
    memory = dump.memory(0xA000)
    return 320, 200, [[memory[y * 320 + x] for x in range(320) for _ in range(3)] for y in range(200)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dump")
    parser.add_argument("--png")
    options = parser.parse_args()
    dump = Dump(options.dump)
    print(f"kind {dump.kind} step {dump.step} exit {dump.exit_code} mode {dump.mode:02X}h "
          f"0465h={dump.bda[0x65]:02X}h 0466h={dump.bda[0x66]:02X}h")
    if dump.mode in (0, 1, 2, 3, 7):
        columns = 40 if dump.mode < 2 else 80
        for line in dump.text_rows(0xB000 if dump.mode == 7 else 0xB800, columns):
            print(line)
    if options.png:
        if dump.mode in (4, 5, 6):
            write_png(options.png, *cga_rows(dump))
        elif dump.mode == 0x13:
            write_png(options.png, *vga_rows(dump))
        else:
            print("no picture for a text mode", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
