"""The 8086 side of the differential test: the batch's cases translated by
msp430_to_8086 with the DOS helpers in front, assembled by NASM and run one
by one on an 8086 model, each from the state the MSP430 starts it in."""

import os
import random
import struct
import subprocess
import sys

from sequences import CALLEE, CALLEE_LINES
from layout import (BUFFER, BUFFER_SIZE, ENTRY_SP, REGISTERS, RETURN, STACK, STACK_SIZE, X86_ORIGIN)

STEP_LIMIT = 100000


class TranslationRefused(Exception):
    pass


def translator_homes(translator):
    """The translator's own table of where each MSP430 register lives on
    entry to and return from a function."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(translator)))
    import homes
    return homes.REGISTER_HOMES, homes.memory_home


def read_map(path):
    """{name: address} of NASM's map, read here rather than by the
    translator's own code, which the test is checking."""
    symbols = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and all(c in "0123456789ABCDEFabcdef" for c in fields[1]):
                symbols[fields[2]] = int(fields[1], 16)
    return symbols


class X86Side:
    def __init__(self, translator, nasm, helpers, make_cpu, work):
        self.translator = translator
        self.nasm = nasm
        self.helpers = helpers
        self.make_cpu = make_cpu
        self.cpu = None
        self.work = work
        self.cpu_homes, self.memory_home = translator_homes(translator)

    def translate(self, cases):
        """Translates and assembles the batch; returns the NASM source's text."""
        source = os.path.join(self.work, "cases_x86.s")
        with open(source, "w") as f:
            f.write("\t.text\n")
            for index, case in enumerate(cases):
                f.write(f"\t.globl\tcase_{index}\n\t.p2align\t1\ncase_{index}:\n")
                for line in case.msp430_lines(index):
                    f.write(line + "\n" if line.endswith(":") else "\t" + line + "\n")
            f.write(f"\t.globl\t{CALLEE}\n\t.p2align\t1\n{CALLEE}:\n")
            f.write("".join(f"\t{line}\n" for line in CALLEE_LINES))
        out = os.path.join(self.work, "cases_x86.asm")
        binary = os.path.join(self.work, "cases_x86.bin")
        map_file = os.path.join(self.work, "cases_x86.map")
        done = subprocess.run([sys.executable, "-B", self.translator, "--out", out, "--org", str(X86_ORIGIN),
                               "--root", "case_0", "--prelude", self.helpers, "--nasm", self.nasm,
                               "--bin", binary, "--map", map_file, source], capture_output=True, text=True)
        if done.returncode != 0:
            raise TranslationRefused(done.stderr.strip())
        with open(binary, "rb") as f:
            self.image = f.read()
        # A new machine for new code: a model may keep what it decoded.
        self.cpu = self.make_cpu()
        self.symbols = read_map(map_file)
        with open(out) as f:
            return f.read()

    def run(self, index, case, seed):
        """The result record of one case, laid out as the MSP430 harness's."""
        cpu = self.cpu
        noise = random.Random(seed)
        cpu.write(0, bytes(0x10000))
        cpu.write(X86_ORIGIN, self.image)
        cpu.write(BUFFER, case.buffer)
        cpu.write(STACK, case.stack)
        # AX, BX and the flags hold nothing of the MSP430's.
        values = {"ax": noise.getrandbits(16), "bx": noise.getrandbits(16), "sp": ENTRY_SP,
                  "flags": 0x0002 | (noise.getrandbits(16) & 0x08D5)}
        for number in REGISTERS:
            value = case.registers[number]
            home = self.cpu_homes.get(number)
            if home:
                values[home] = value
            else:
                cpu.write(self.symbols[self.memory_home(number)], struct.pack("<H", value))
        cpu.set_registers(values)
        if not cpu.run(self.symbols[f"case_{index}"], RETURN, STEP_LIMIT):
            return None
        final = cpu.registers()
        words = []
        for number in REGISTERS:
            home = self.cpu_homes.get(number)
            if home:
                words.append(final[home])
            else:
                words.append(struct.unpack("<H", cpu.read(self.symbols[self.memory_home(number)], 2))[0])
        words.append(final["sp"])
        return struct.pack(f"<{len(words)}H", *words) + cpu.read(BUFFER, BUFFER_SIZE) + cpu.read(STACK, STACK_SIZE)
