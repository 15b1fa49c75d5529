#!/usr/bin/env python3
"""The translator's rules that running compiled code cannot show: what it
refuses, the long form of a conditional jump whose target is out of the
8086's short reach, and flags kept across the code it adds of its own.

    translator_rules_test.py --translator msp430_to_8086.py --nasm nasm
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

TRANSLATOR = None
NASM = None

HEADER = """\t.text
\t.globl\tf
\t.p2align\t1
\t.type\tf,@function
f:
"""


def translate(body, assemble=False):
    """Translates one unit holding function f; returns (exit status, stderr,
    the .s path, the output folder)."""
    folder = tempfile.mkdtemp(prefix="msp430rules-")
    source = os.path.join(folder, "unit.s")
    with open(source, "w") as f:
        f.write(HEADER + body)
    command = [sys.executable, "-B", TRANSLATOR, "--out", os.path.join(folder, "out.asm"), "--root", "f"]
    if assemble:
        command += ["--nasm", NASM, "--bin", os.path.join(folder, "out.bin"),
                    "--map", os.path.join(folder, "out.map")]
    done = subprocess.run(command + [source], capture_output=True, text=True)
    return done.returncode, done.stderr, source, folder


def map_address(map_file, name):
    with open(map_file) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and fields[2] == name:
                return int(fields[1], 16)
    raise AssertionError(f"{name} not in {map_file}")


class Refusals(unittest.TestCase):
    """Code the translator cannot map must stop it at its line, not come out
    as a guess that runs wrongly."""

    def test_unknown_instruction_names_its_line(self):
        status, stderr, source, _ = translate("\tmov\tr12, r13\n\tfrob\tr12\n\tret\n")
        self.assertNotEqual(status, 0)
        self.assertIn(f"{source}:7", stderr)
        self.assertIn("frob", stderr)

    def test_forms_without_a_translation(self):
        # One-operand instructions on @rN+ (the MSP430 would step rN too).
        for line in ("sxt\t@r12+", "swpb\t@r14+", "rra\t@r10+", "rrc.b\t@r13+"):
            with self.subTest(line=line):
                status, stderr, source, _ = translate(f"\tmov\tr12, r13\n\t{line}\n\tret\n")
                self.assertNotEqual(status, 0)
                self.assertIn(f"{source}:7", stderr)
                self.assertIn(line.split()[0], stderr)

    def test_jump_on_flags_a_call_left(self):
        status, stderr, source, _ = translate("\tcall\t#f\n\tjeq\t.LBB0_1\n.LBB0_1:\n\tret\n")
        self.assertNotEqual(status, 0)
        self.assertIn(f"{source}:7", stderr)


class FarConditionalJump(unittest.TestCase):
    """A conditional jump reaches -128..+127 bytes: a farther one is the
    inverted short jump over a near JMP that lands on the target."""

    def test_forward_jump_past_the_short_reach(self):
        filler = "\tmov\t#4660, &f\n" * 60  # 6 bytes each
        status, stderr, _, folder = translate("\tcmp\t#5, r12\n\tjeq\t.LBB0_2\n" + filler +
                                              ".LBB0_2:\n\tret\n", assemble=True)
        self.assertEqual(status, 0, stderr)
        with open(os.path.join(folder, "out.bin"), "rb") as f:
            code = f.read()
        start = map_address(os.path.join(folder, "out.map"), "f")
        target = map_address(os.path.join(folder, "out.map"), "u0_LBB0_2")
        # cmp dx, 5 (83 FA 05), then jnz over the 3-byte jmp near (75 03 E9 rel16).
        at = start + 3
        self.assertEqual(code[start:at], bytes([0x83, 0xFA, 0x05]))
        self.assertEqual(code[at:at + 3], bytes([0x75, 0x03, 0xE9]))
        relative = int.from_bytes(code[at + 3:at + 5], "little")
        self.assertEqual((at + 5 + relative) & 0xFFFF, target)


class FlagsKept(unittest.TestCase):
    """The 8086 flags carry the MSP430 ones from the instruction that sets
    them to the one that reads them: what the translator adds in between for
    its own needs must not change them."""

    def translated(self, body):
        status, stderr, _, folder = translate(body)
        self.assertEqual(status, 0, stderr)
        with open(os.path.join(folder, "out.asm")) as f:
            lines = [line.strip() for line in f]
        start = lines.index("f:")
        return lines[start + 1:lines.index("ret", start)]

    def test_auto_increment_inside_an_add_with_carry(self):
        # r14 lives in memory: its increment is an ADD, which would replace
        # the carry of the CMP before the ADC reads it.
        code = self.translated("\tcmp\tr12, r13\n\taddc\t@r14+, r12\n\tret\n")
        increment = code.index("add word [msp_r14], 2")
        self.assertEqual(code[increment - 1], "pushf")
        self.assertEqual(code[increment + 1], "popf")
        self.assertTrue(code[-1].startswith("adc dx,"), code)

    def test_bit_set_between_a_compare_and_its_jump(self):
        # bis changes no MSP430 flag; the 8086 OR does.
        code = self.translated("\tcmp\tr12, r13\n\tbis\t#4, r14\n\tjeq\t.LBB0_1\n.LBB0_1:\n\tret\n")
        logical = code.index("or word [msp_r14], 4")
        self.assertEqual((code[logical - 1], code[logical + 1]), ("pushf", "popf"))


def main():
    global TRANSLATOR, NASM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--translator", required=True)
    parser.add_argument("--nasm", required=True)
    options, rest = parser.parse_known_args()
    TRANSLATOR, NASM = options.translator, options.nasm
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
