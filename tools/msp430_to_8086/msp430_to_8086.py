#!/usr/bin/env python3
"""Translates the MSP430 assembly that clang emits into 8086 assembly for NASM.

    msp430_to_8086.py --out PROGRAM.asm [--root SYMBOL ...] [--prelude FILE.asm ...] UNIT.s ...

Every unit is translated, the functions and data nobody reaches from a root
are dropped, and one NASM source comes out: the preludes (the hand-written
start-up and helpers) first, then the code, then the data, then the BSS. The
register homes and the code shape are described in docs/dos.md; in short:

    r1 = SP, r12 = DX, r13 = CX, r10 = SI, r9 = DI, r8 = BP, every other
    register a word in the data segment (msp_rN); AX and BX are scratch, and
    BX also reaches the stack (mov bx, sp, kept while nothing else needs BX).
    Inside a function the callee-saved r4-r10 may trade homes (allocation.py).

Anything this translator does not know (an instruction, an addressing mode, a
flag read it cannot map) stops it with the unit and line: guessing would make
code that runs wrongly on an 8088 and nowhere else.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from errors import TranslationError  # noqa: E402
from program import assemble, check_bss_end, reachable, write_program  # noqa: E402
from translator import translate_function  # noqa: E402
from units import parse_unit  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="the NASM source to write")
    parser.add_argument("--org", default="0", help="the address the program is loaded at")
    parser.add_argument("--root", action="append", default=[],
                        help="a symbol the program needs (what it reaches is kept)")
    parser.add_argument("--prelude", action="append", default=[],
                        help="hand-written NASM source to include before the code")
    parser.add_argument("--nasm", help="assemble with this NASM into --bin")
    parser.add_argument("--bin", help="the flat binary NASM writes")
    parser.add_argument("--map", help="NASM's symbol map, to write beside it")
    parser.add_argument("--bss-limit", type=lambda v: int(v, 0),
                        help="refuse a program whose BSS ends above this address")
    parser.add_argument("units", nargs="+")
    args = parser.parse_args()
    try:
        units = [parse_unit(path, index) for index, path in enumerate(args.units)]
        reachable(units, args.root)
        jumps = []
        for unit in units:
            for c in unit.chunks:
                if c.kind == "text" and c.keep:
                    translate_function(unit, c, jumps)
        long_jumps = set()
        # A conditional jump of the 8086 reaches -128..+127 bytes: those NASM
        # finds farther become a short jump around a near one, until none is.
        for _ in range(20):
            line_of_jump = write_program(args.out, args.org, args.map, args.prelude, units, jumps,
                                         long_jumps)
            if not args.nasm:
                break
            far = assemble(args.nasm, args.out, args.bin, args.bin, line_of_jump)
            if not far:
                break
            long_jumps |= far
        else:
            raise TranslationError("the jumps did not settle")
        if args.bss_limit is not None:
            check_bss_end(args.map, args.bss_limit)
    except TranslationError as error:
        print(f"msp430_to_8086: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
