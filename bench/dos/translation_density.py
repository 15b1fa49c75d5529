#!/usr/bin/env python3
"""How much 8086 code the translator makes of clang's MSP430 code: 8086
instructions per MSP430 instruction over every function a program keeps,
and the bytes of that code.

    bench/dos/translation_density.py --build build [--program TAVIR] [--by-function N]

Reads the translator's output (build/dos/obj/PROGRAM.asm), the MSP430
assembly of each function it names there, and NASM's symbol map (the code's
bytes run from the first translated function to the end of the translated
code). --by-function N lists the N functions that gain most.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "msp430_to_8086"))
from program import map_symbols  # noqa: E402

HEADER = re.compile(r"^; (\S+) \((.+)\)$")
LABEL = re.compile(r"^[A-Za-z_.$][\w.$]*:")


def msp430_counts(path):
    """{section name: instruction count} of one MSP430 assembly file."""
    counts = {}
    section = ".text"
    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.split(";")[0].strip()
            line = LABEL.sub("", line).strip()
            if not line:
                continue
            if line.startswith(".section"):
                section = line.split(None, 1)[1].split(",")[0].strip('"')
            elif line.startswith((".text", ".data", ".bss")) and line.split()[0] in (".text", ".data", ".bss"):
                section = line.split()[0]
            elif not line.startswith("."):
                counts[section] = counts.get(section, 0) + 1
    return counts


def macro_sizes(path):
    """{macro name: instruction count} of the %macro definitions in a NASM source."""
    sizes, current = {}, None
    with open(path) as f:
        for raw in f:
            line = raw.split(";")[0].strip()
            m = re.match(r"^%macro\s+(\w+)", line, re.I)
            if m:
                current = m.group(1)
                sizes[current] = 0
            elif line.lower().startswith("%endmacro"):
                current = None
            elif current and line and not line.startswith("%") and not LABEL.match(line):
                sizes[current] += 1
    return sizes


def translated(asm_path):
    """[(section, unit path, 8086 instruction count)] in the output's order,
    a platform macro counted as the instructions it stands for."""
    functions = []
    current = None
    macros = {}
    with open(asm_path) as f:
        for raw in f:
            line = raw.rstrip("\n")
            included = re.match(r'^%include "(.+)"$', line)
            if included and os.path.exists(included.group(1)):
                macros.update(macro_sizes(included.group(1)))
                continue
            m = HEADER.match(line)
            if m:
                current = [m.group(1), m.group(2), 0]
                functions.append(current)
                continue
            if line.startswith("section "):
                current = None
                continue
            if current is None or not line.startswith("    "):
                continue
            text = line.strip()
            if text and not text.startswith(("align", ";")):
                current[2] += macros.get(text.split()[0], 1)
    return functions


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--program", default="TAVIR")
    parser.add_argument("--by-function", type=int, default=0)
    options = parser.parse_args()
    obj = os.path.join(options.build, "dos", "obj")
    functions = translated(os.path.join(obj, options.program + ".asm"))
    if not functions:
        print("no translated functions found", file=sys.stderr)
        return 1
    counts_by_unit = {}
    msp430 = x86 = 0
    rows = []
    for section, unit, count in functions:
        if unit not in counts_by_unit:
            counts_by_unit[unit] = msp430_counts(unit)
        source = counts_by_unit[unit].get(section, 0)
        msp430 += source
        x86 += count
        rows.append((count - source, section, source, count))
    symbols = map_symbols(os.path.join(obj, options.program + ".map"))
    start, end = symbols.get("__translated_start"), symbols.get("__translated_end")
    print(f"{options.program}: {len(functions)} functions, {msp430} MSP430 instructions, "
          f"{x86} 8086 instructions: {x86 / msp430:.3f} per MSP430 instruction")
    if start is not None and end is not None:
        print(f"{options.program}: {end - start} bytes of translated code")
    for gain, section, source, count in sorted(rows, reverse=True)[:options.by_function]:
        print(f"  {gain:+5d}  {source:5d} -> {count:5d}  {section}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
