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

Anything this translator does not know (an instruction, an addressing mode, a
flag read it cannot map) stops it with the unit and line: guessing would make
code that runs wrongly on an 8088 and nowhere else.
"""
import argparse
import os
import re
import subprocess
import sys

REGISTER_HOMES = {12: "dx", 13: "cx", 10: "si", 9: "di", 8: "bp"}
BYTE_HALVES = {"dx": ("dl", "dh"), "cx": ("cl", "ch")}
INDEX_REGISTERS = {"si", "di", "bp"}  # BP addresses SS, which is DS here
MEMORY_REGISTERS = [4, 5, 6, 7, 11, 14, 15]
# Platform routines whose body hardware.asm also gives as a macro: a call to
# one becomes the macro, saving the call and the return.
INLINE_CALLS = {
    "_Z9port_readt": "PORT_READ",
    "_Z10port_writeth": "PORT_WRITE",
    "_Z9peek_bytett": "PEEK_BYTE",
    "_Z9poke_bytetth": "POKE_BYTE",
    "_Z9poke_wordttt": "POKE_WORD",
    "_Z13far_data_byteRK7FarDatat": "FAR_DATA_BYTE",
    "_Z15far_data_lengthRK7FarData": "FAR_DATA_LENGTH",
}


class TranslationError(Exception):
    pass


def memory_home(number):
    return f"msp_r{number}"


# ---------------------------------------------------------------- operands

class Operand:
    """One MSP430 operand: kind is reg, imm, indexed, indirect, autoinc, absolute, symbolic."""

    def __init__(self, kind, reg=None, expr=None):
        self.kind = kind
        self.reg = reg
        self.expr = expr

    def uses_register(self, number):
        return self.reg == number


REG_RE = re.compile(r"^r(\d+)$")
INDEXED_RE = re.compile(r"^(.*)\(r(\d+)\)$")


def parse_register(text):
    m = REG_RE.match(text)
    if not m:
        return None
    number = int(m.group(1))
    if number > 15:
        return None
    return number


def parse_operand(text):
    text = text.strip()
    if text.startswith("#"):
        return Operand("imm", expr=text[1:])
    if text.startswith("&"):
        return Operand("absolute", expr=text[1:])
    if text.startswith("@"):
        if text.endswith("+"):
            reg = parse_register(text[1:-1])
            kind = "autoinc"
        else:
            reg = parse_register(text[1:])
            kind = "indirect"
        if reg is None:
            raise TranslationError(f"bad operand {text}")
        return Operand(kind, reg=reg, expr="0")
    reg = parse_register(text)
    if reg is not None:
        return Operand("reg", reg=reg)
    m = INDEXED_RE.match(text)
    if m:
        reg = parse_register("r" + m.group(2))
        return Operand("indexed", reg=reg, expr=m.group(1) or "0")
    return Operand("symbolic", expr=text)


def split_operands(text):
    parts = []
    depth = 0
    current = ""
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


# ---------------------------------------------------------------- flags

# The MSP430 flags an instruction leaves, as what the 8086 flags hold then:
# c is "direct" (CF = C), "inverted" (CF = not C, after a subtraction),
# "notz" (C = not Z, after a logical operation) or None; z, n, v tell whether
# ZF, SF and OF hold Z, N and V.
class Flags:
    def __init__(self, c=None, z=False, n=False, v=False):
        self.c, self.z, self.n, self.v = c, z, n, v

    def copy(self):
        return Flags(self.c, self.z, self.n, self.v)


UNKNOWN = Flags()
AFTER_ADD = Flags("direct", True, True, True)
AFTER_SUB = Flags("inverted", True, True, True)
AFTER_LOGIC = Flags("notz", True, True, True)
AFTER_XOR = Flags("notz", True, True, False)
AFTER_SHIFT = Flags("direct", True, True, True)
AFTER_ROTATE = Flags("direct", False, False, False)

FLAG_WRITERS = {
    "add": AFTER_ADD, "addc": AFTER_ADD, "inc": AFTER_ADD, "incd": AFTER_ADD,
    "rla": AFTER_ADD, "rlc": AFTER_ADD, "adc": AFTER_ADD,
    "sub": AFTER_SUB, "subc": AFTER_SUB, "cmp": AFTER_SUB, "dec": AFTER_SUB,
    "decd": AFTER_SUB, "tst": AFTER_SUB, "sbc": AFTER_SUB,
    "and": AFTER_LOGIC, "bit": AFTER_LOGIC, "sxt": AFTER_LOGIC,
    "xor": AFTER_XOR, "inv": AFTER_XOR,
    "rra": AFTER_SHIFT, "rrc": AFTER_ROTATE,
}
CARRY_READERS = {"addc", "subc", "rlc", "rrc", "adc", "sbc"}
CONDITIONAL_JUMPS = {"jeq", "jz", "jne", "jnz", "jc", "jhs", "jnc", "jlo", "jn", "jge", "jl"}
BLOCK_ENDS = {"jmp", "br", "ret", "call", "reti"}


def reads_flags(mnemonic, operands):
    if mnemonic in CONDITIONAL_JUMPS or mnemonic in CARRY_READERS:
        return True
    # The status register as a source (mov r2, rN; bic r2, rN ...) reads them all.
    return len(operands) == 2 and operands[0].strip() == "r2"


def writes_flags(mnemonic):
    return mnemonic in FLAG_WRITERS or mnemonic in ("clrc", "setc")


# ---------------------------------------------------------------- one unit

class Instruction:
    def __init__(self, mnemonic, byte, operands, line):
        self.mnemonic = mnemonic
        self.byte = byte
        self.operands = operands
        self.line = line


class Chunk:
    """One input section: the unit of dead-code elimination."""

    def __init__(self, kind, name):
        self.kind = kind  # text, data or bss
        self.name = name
        self.items = []  # ("label", name) | ("insn", Instruction) | ("data", text) | ("align", n)
        self.defines = []
        self.references = set()
        self.keep = False
        self.output = []


SYMBOL_RE = re.compile(r"[A-Za-z_.$][A-Za-z0-9_.$]*")


class Unit:
    def __init__(self, path, index):
        self.path = path
        self.index = index
        self.globals = set()
        self.defined = set()
        self.chunks = []

    def rename(self, name):
        if name.startswith(".L") or (name in self.defined and name not in self.globals):
            return f"u{self.index}_" + name.lstrip(".").replace(".", "_")
        return name

    def rename_expr(self, expr):
        def repl(m):
            word = m.group(0)
            if re.fullmatch(r"[0-9]+", word):
                return word
            return self.rename(word)
        expr = expr.strip()
        if re.fullmatch(r"-?(0x[0-9a-fA-F]+|[0-9]+)", expr):
            return str(int(expr, 0))
        out = SYMBOL_RE.sub(repl, expr)
        return out

    def symbols_in(self, expr):
        return {self.rename(w) for w in SYMBOL_RE.findall(expr) if not re.fullmatch(r"[0-9]+", w)}


def strip_comment(line):
    out = ""
    quoted = False
    escaped = False
    for ch in line:
        if quoted:
            out += ch
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                quoted = False
            continue
        if ch == ";":
            break
        if ch == '"':
            quoted = True
        out += ch
    return out.strip()


def section_kind(name, flags):
    name = name.strip('"')
    if name.startswith(".bss") or "@nobits" in flags:
        return "bss"
    if name.startswith(".text"):
        return "text"
    if name.startswith((".rodata", ".data", ".init_array")):
        return "data"
    if name.startswith((".note", ".comment", ".llvm", ".linker-options")) or name == ".GNU-stack":
        return None
    raise TranslationError(f"unknown section {name}")


def parse_string(text):
    """A GNU assembler string literal to bytes."""
    text = text.strip()
    if not (text.startswith('"') and text.endswith('"')):
        raise TranslationError(f"bad string {text}")
    body = text[1:-1]
    out = bytearray()
    i = 0
    simple = {"n": 10, "t": 9, "r": 13, "b": 8, "f": 12, "\\": 92, '"': 34, "'": 39, "v": 11}
    while i < len(body):
        ch = body[i]
        if ch != "\\":
            out += ch.encode("latin-1")
            i += 1
            continue
        i += 1
        ch = body[i]
        if ch in "01234567":
            digits = ""
            while i < len(body) and len(digits) < 3 and body[i] in "01234567":
                digits += body[i]
                i += 1
            out.append(int(digits, 8) & 0xFF)
        elif ch == "x":
            i += 1
            digits = ""
            while i < len(body) and body[i] in "0123456789abcdefABCDEF":
                digits += body[i]
                i += 1
            out.append(int(digits, 16) & 0xFF)
        elif ch in simple:
            out.append(simple[ch])
            i += 1
        else:
            raise TranslationError(f"unknown escape \\{ch}")
    return bytes(out)


def bytes_directive(data):
    lines = []
    for start in range(0, len(data), 16):
        lines.append("    db " + ", ".join(str(b) for b in data[start:start + 16]))
    return lines


def parse_unit(path, index):
    unit = Unit(path, index)
    with open(path, encoding="latin-1") as f:
        raw_lines = f.read().splitlines()
    # First pass: which names are global and which are defined here.
    for raw in raw_lines:
        line = strip_comment(raw)
        m = re.match(r"^\.globl\s+(\S+)", line)
        if m:
            unit.globals.add(m.group(1))
        m = re.match(r"^([A-Za-z_.$][A-Za-z0-9_.$]*):", line)
        if m:
            unit.defined.add(m.group(1))
        m = re.match(r"^\.(l?comm)\s+([^,\s]+)", line)
        if m:
            unit.defined.add(m.group(2))
    chunk = None
    section_stack = []

    def open_section(name, flags=""):
        nonlocal chunk
        kind = section_kind(name, flags)
        if kind is None:
            chunk = None
            return
        chunk = Chunk(kind, name)
        if name.startswith(".init_array"):
            chunk.keep = True
        unit.chunks.append(chunk)

    open_section(".text")
    for number, raw in enumerate(raw_lines, 1):
        where = f"{path}:{number}"
        line = strip_comment(raw)
        if not line:
            continue
        try:
            m = re.match(r"^([A-Za-z_.$][A-Za-z0-9_.$]*):\s*(.*)$", line)
            if m:
                if chunk is None:
                    raise TranslationError("label outside a known section")
                name = unit.rename(m.group(1))
                chunk.items.append(("label", name))
                if not m.group(1).startswith(".L"):
                    chunk.defines.append(name)
                line = m.group(2).strip()
                if not line:
                    continue
            if line.startswith("."):
                parts = line.split(None, 1)
                directive = parts[0]
                argument = parts[1] if len(parts) > 1 else ""
                if directive == ".section":
                    fields = split_operands(argument)
                    open_section(fields[0], ",".join(fields[1:]))
                elif directive in (".text", ".data", ".bss"):
                    open_section(directive)
                elif directive in (".pushsection", ".popsection"):
                    raise TranslationError(f"{directive} is not handled")
                elif directive in (".file", ".ident", ".type", ".size", ".globl", ".local",
                                   ".addrsig", ".addrsig_sym", ".weak"):
                    if directive == ".weak":
                        raise TranslationError(".weak is not handled")
                elif directive == ".p2align":
                    if chunk is not None and chunk.kind != "text":
                        chunk.items.append(("align", 1 << int(split_operands(argument)[0])))
                elif directive in (".comm", ".lcomm"):
                    fields = split_operands(argument)
                    name = unit.rename(fields[0])
                    size = int(fields[1], 0)
                    align = int(fields[2], 0) if len(fields) > 2 else 1
                    bss = Chunk("bss", ".bss." + name)
                    bss.items.append(("align", align))
                    bss.items.append(("label", name))
                    bss.items.append(("data", f"    resb {size}"))
                    bss.defines.append(name)
                    unit.chunks.append(bss)
                elif directive in (".byte", ".short", ".long", ".zero", ".ascii", ".asciz"):
                    if chunk is None:
                        raise TranslationError("data outside a known section")
                    emit_data(unit, chunk, directive, argument)
                else:
                    raise TranslationError(f"unknown directive {directive}")
                continue
            if chunk is None or chunk.kind != "text":
                raise TranslationError("an instruction outside .text")
            parts = line.split(None, 1)
            mnemonic = parts[0]
            byte = mnemonic.endswith(".b")
            if mnemonic.endswith(".b") or mnemonic.endswith(".w"):
                mnemonic = mnemonic[:-2]
            operands = split_operands(parts[1]) if len(parts) > 1 else []
            chunk.items.append(("insn", Instruction(mnemonic, byte, operands, where)))
            for op in operands:
                chunk.references |= unit.symbols_in(re.sub(r"\(r\d+\)$", "", op.lstrip("#&@")))
        except TranslationError as error:
            raise TranslationError(f"{where}: {error}: {raw.strip()}") from None
    return unit


def emit_data(unit, chunk, directive, argument):
    if chunk.kind == "bss":
        widths = {".byte": 1, ".short": 2, ".long": 4}
        if directive == ".zero":
            chunk.items.append(("data", f"    resb {int(split_operands(argument)[0], 0)}"))
            return
        values = split_operands(argument)
        if directive not in widths or any(v.strip() not in ("0", "0x0") for v in values):
            raise TranslationError(f"{directive} {argument} in a BSS section")
        chunk.items.append(("data", f"    resb {widths[directive] * len(values)}"))
        return
    if directive in (".ascii", ".asciz"):
        data = parse_string(argument)
        if directive == ".asciz":
            data += b"\0"
        for line in bytes_directive(data):
            chunk.items.append(("data", line))
        return
    if directive == ".zero":
        fields = split_operands(argument)
        fill = int(fields[1], 0) if len(fields) > 1 else 0
        chunk.items.append(("data", f"    times {int(fields[0], 0)} db {fill}"))
        return
    width = {".byte": "db", ".short": "dw", ".long": "dd"}[directive]
    values = [unit.rename_expr(v) for v in split_operands(argument)]
    for v in split_operands(argument):
        chunk.references |= unit.symbols_in(v)
    chunk.items.append(("data", f"    {width} " + ", ".join(values)))


# ---------------------------------------------------------------- translation

JUMP_CONDITIONS = {
    # mnemonic: (flag needed, x86 condition for each carry sense or for the flag)
    "jeq": "z", "jz": "z", "jne": "nz", "jnz": "nz", "jn": "s", "jge": "ge", "jl": "l",
    "jc": "carry", "jhs": "carry", "jnc": "nocarry", "jlo": "nocarry",
}
INVERSE_CONDITION = {"z": "nz", "nz": "z", "s": "ns", "ns": "s", "ge": "l", "l": "ge",
                     "c": "nc", "nc": "c"}


class FunctionTranslator:
    """Translates the instructions of one text chunk."""

    def __init__(self, unit, chunk, jumps):
        self.unit = unit
        self.chunk = chunk
        self.out = chunk.output
        self.jumps = jumps
        self.flags = UNKNOWN.copy()
        # BX = SP + stack_base when stack_base is not None.
        self.stack_base = None

    def emit(self, text):
        self.out.append("    " + text)
        # Whatever writes BX (a call or a platform macro among them) ends the
        # copy of SP in it.
        words = text.replace(",", " ").split()
        if words[0] == "call" or words[0] in INLINE_CALLS.values() or \
                (len(words) > 1 and words[1] in ("bx", "bl", "bh")):
            self.stack_base = None

    # --- liveness of the flags after instruction index
    def flags_live_after(self, items, index):
        for kind, item in items[index + 1:]:
            if kind == "label":
                return False
            if kind != "insn":
                continue
            if reads_flags(item.mnemonic, item.operands):
                return True
            if writes_flags(item.mnemonic) or item.mnemonic in BLOCK_ENDS:
                return False
        return False

    def translate(self):
        items = self.chunk.items
        self.items = items
        self.skip = 0
        for index, (kind, item) in enumerate(items):
            if self.skip:
                self.skip -= 1
                continue
            self.index = index
            if kind == "label":
                self.out.append(f"{item}:")
                self.flags = UNKNOWN.copy()
                self.stack_base = None
                continue
            if kind != "insn":
                raise TranslationError(f"{self.chunk.name}: data in a text section")
            try:
                self.live = self.flags_live_after(items, index)
                self.reads_now = reads_flags(item.mnemonic, item.operands)
                self.instruction(item)
            except TranslationError as error:
                raise TranslationError(
                    f"{item.line}: {error}: {item.mnemonic}{'.b' if item.byte else ''} "
                    f"{', '.join(item.operands)}") from None

    # --- operand access

    def ensure_stack_base(self):
        if self.stack_base is None:
            self.emit("mov bx, sp")
            self.stack_base = 0

    def address(self, op, scratch="bx"):
        """The memory reference for a memory operand, loading a base if needed."""
        if op.kind in ("absolute", "symbolic"):
            return f"[{self.unit.rename_expr(op.expr)}]"
        disp = self.unit.rename_expr(op.expr)
        if op.reg == 1:
            self.ensure_stack_base()
            return f"[bx+({disp})+{self.stack_base}]" if self.stack_base else f"[bx+({disp})]"
        if op.reg in (0, 2, 3):
            raise TranslationError(f"r{op.reg} as an address")
        home = REGISTER_HOMES.get(op.reg)
        if home in INDEX_REGISTERS:
            return f"[{home}+({disp})]"
        source = home if home else f"[{memory_home(op.reg)}]"
        self.emit(f"mov {scratch}, {source}")
        return f"[{scratch}+({disp})]"

    def needs_scratch_base(self, op):
        if op.kind not in ("indexed", "indirect", "autoinc"):
            return False
        return REGISTER_HOMES.get(op.reg) not in INDEX_REGISTERS

    def is_memory(self, op):
        if op.kind in ("indexed", "indirect", "autoinc", "absolute", "symbolic"):
            return True
        return op.kind == "reg" and op.reg not in REGISTER_HOMES and op.reg != 1

    def register_word(self, number):
        if number == 1:
            return "sp"
        if number in (0, 2, 3):
            raise TranslationError(f"r{number} as a general register")
        home = REGISTER_HOMES.get(number)
        return home if home else f"word [{memory_home(number)}]"

    def register_byte(self, number):
        """The low byte of a register, or None where it has no byte name."""
        if number in (0, 1, 2, 3):
            raise TranslationError(f"r{number} as a byte register")
        home = REGISTER_HOMES.get(number)
        if home is None:
            return f"byte [{memory_home(number)}]"
        halves = BYTE_HALVES.get(home)
        return halves[0] if halves else None

    def immediate(self, op, byte):
        value = self.unit.rename_expr(op.expr)
        if byte:
            try:
                return str(int(value, 0) & 0xFF)
            except ValueError:
                return f"({value}) & 0xFF"
        try:
            word = int(value, 0) & 0xFFFF
        except ValueError:
            return value
        # Signed, so that NASM picks the short sign-extended form where it fits.
        return str(word - 0x10000 if word >= 0x8000 else word)

    def preserve_flags(self, body, needed_now=False):
        """Runs body() so that it leaves the flags as they were, when they matter."""
        if self.live or needed_now:
            self.emit("pushf")
            if self.stack_base is not None:
                self.stack_base += 2
            body()
            self.emit("popf")
            if self.stack_base is not None:
                self.stack_base -= 2
        else:
            body()

    def add_to_register(self, number, amount):
        """rN += amount without touching the flags when they are live."""
        home = REGISTER_HOMES.get(number)
        if home in INDEX_REGISTERS:
            self.emit(f"lea {home}, [{home}+{amount}]")
            return
        target = home if home else f"word [{memory_home(number)}]"
        # The instruction itself may still read the flags (addc @rN+, ...).
        self.preserve_flags(lambda: self.emit(f"add {target}, {amount}"), self.reads_now)

    def source(self, op, byte, dst_needs_scratch):
        """An x86 source operand for op: a register, an immediate or memory.

        When dst_needs_scratch the source must not keep using BX, so a
        memory source is loaded into AX (AL) first. Returns (text, kind) where
        kind is reg, imm or mem."""
        if op.kind == "imm":
            return self.immediate(op, byte), "imm"
        if op.kind == "reg":
            if byte:
                name = self.register_byte(op.reg)
                if name is None:
                    self.emit(f"mov ax, {REGISTER_HOMES[op.reg]}")
                    return "al", "reg"
                if name.startswith("byte ["):
                    if dst_needs_scratch:
                        self.emit(f"mov al, {name}")
                        return "al", "reg"
                    return name, "mem"
                return name, "reg"
            name = self.register_word(op.reg)
            if name.startswith("word ["):
                if dst_needs_scratch:
                    self.emit(f"mov ax, {name}")
                    return "ax", "reg"
                return name, "mem"
            return name, "reg"
        size = "byte" if byte else "word"
        ref = f"{size} {self.address(op)}"
        if op.kind == "autoinc":
            reg = "al" if byte else "ax"
            self.emit(f"mov {reg}, {ref}")
            self.add_to_register(op.reg, 1 if byte else 2)
            return reg, "reg"
        if dst_needs_scratch:
            reg = "al" if byte else "ax"
            self.emit(f"mov {reg}, {ref}")
            return reg, "reg"
        return ref, "mem"

    def alu(self, x86, src_op, dst_op, byte, keep_result=True):
        """dst = dst x86 src (or only the flags, keep_result False), MSP430 style."""
        if x86 == "mov" and byte and src_op.kind == "imm" and dst_op.kind == "reg" and \
                dst_op.reg not in (0, 1, 2, 3):
            # A byte moved into a register clears its high byte: one word move.
            src_op, byte = Operand("imm", expr=self.immediate(src_op, True)), False
        same_register = src_op.kind == "reg" and dst_op.kind == "reg" and src_op.reg == dst_op.reg
        if same_register and x86 == "mov" and byte and dst_op.reg not in (0, 1, 2, 3):
            self.clear_high_byte(dst_op.reg)
            return
        if same_register and x86 == "add" and not byte and self.is_memory(dst_op):
            # The same flags as the addition (CF, OF, ZF, SF), one instruction.
            self.emit(f"shl {self.register_word(dst_op.reg)}, 1")
            return
        dst_memory = self.is_memory(dst_op)
        dst_scratch = self.needs_scratch_base(dst_op)
        # Two memory operands, or a source that needs BX while the destination does too.
        src_in_scratch_first = dst_memory and (self.is_memory(src_op) and src_op.kind != "imm")
        src, src_kind = self.source(src_op, byte, src_in_scratch_first or dst_scratch)
        if src_kind == "mem" and dst_memory:
            raise TranslationError("internal: two memory operands")
        if dst_op.kind == "reg":
            if dst_op.reg == 1:
                if byte:
                    raise TranslationError("a byte operation on SP")
                self.emit(f"{x86} sp, {src}")
                self.follow_stack_pointer(x86, src, src_kind)
                return
            if not byte:
                self.emit(f"{x86} {self.register_word(dst_op.reg)}, {src}")
                return
            name = self.register_byte(dst_op.reg)
            if name is None:
                # SI or DI: no byte half; work in a scratch register.
                scratch, low, high = ("bx", "bl", "bh") if src in ("al",) else ("ax", "al", "ah")
                home = REGISTER_HOMES[dst_op.reg]
                if x86 != "mov":
                    self.emit(f"mov {scratch}, {home}")
                self.emit(f"{x86} {low}, {src}")
                if keep_result:
                    self.emit(f"mov {high}, 0")
                    self.emit(f"mov {home}, {scratch}")
                return
            self.emit(f"{x86} {name}, {src}")
            if keep_result:
                if name.startswith("byte ["):
                    self.emit(f"mov byte [{memory_home(dst_op.reg)}+1], 0")
                else:
                    self.emit(f"mov {BYTE_HALVES[REGISTER_HOMES[dst_op.reg]][1]}, 0")
            return
        if dst_op.kind in ("imm", "autoinc"):
            raise TranslationError("an immediate or auto-increment destination")
        size = "byte" if byte else "word"
        self.emit(f"{x86} {size} {self.address(dst_op)}, {src}")

    def clear_high_byte(self, number):
        """mov.b rN, rN: bits 15-8 cleared, the flags left alone."""
        home = REGISTER_HOMES.get(number)
        if home is None:
            self.emit(f"mov byte [{memory_home(number)}+1], 0")
        elif home in BYTE_HALVES:
            self.emit(f"mov {BYTE_HALVES[home][1]}, 0")
        else:
            self.emit(f"mov ax, {home}")
            self.emit("mov ah, 0")
            self.emit(f"mov {home}, ax")

    def follow_stack_pointer(self, x86, src, src_kind):
        """Keeps BX = SP + stack_base true after SP changes by a constant."""
        if self.stack_base is None or x86 == "cmp":
            return
        try:
            amount = int(src, 0)
        except ValueError:
            amount = None
        if src_kind == "imm" and amount is not None and x86 in ("add", "sub"):
            self.stack_base += -amount if x86 == "add" else amount
        else:
            self.stack_base = None

    # --- instructions

    def carry_in(self, wanted):
        """Puts the MSP430 carry into CF in the sense wanted (direct or inverted)."""
        sense = self.flags.c
        if sense is None or sense == "notz":
            raise TranslationError(f"the carry is read but not known here ({sense})")
        if sense != wanted:
            self.emit("cmc")

    def set_flags(self, flags):
        self.flags = flags.copy()

    def instruction(self, insn):
        m = insn.mnemonic
        ops = [parse_operand(o) for o in insn.operands]
        b = insn.byte
        simple_two = {"add": "add", "sub": "sub", "cmp": "cmp", "and": "and", "xor": "xor",
                      "bit": "test"}
        if m == "mov":
            if ops[0].kind == "reg" and ops[0].reg == 2:
                self.read_status(ops[1], b)
                return
            if ops[1].kind == "reg" and ops[1].reg == 0:
                raise TranslationError("mov to PC")
            self.alu("mov", ops[0], ops[1], b)
            return
        if m in simple_two:
            self.alu(simple_two[m], ops[0], ops[1], b, keep_result=m not in ("cmp", "bit"))
            self.set_flags(FLAG_WRITERS[m])
            return
        if m == "addc":
            self.carry_in("direct")
            self.alu("adc", ops[0], ops[1], b)
            self.set_flags(AFTER_ADD)
            return
        if m == "subc":
            self.carry_in("inverted")
            self.alu("sbb", ops[0], ops[1], b)
            self.set_flags(AFTER_SUB)
            return
        if m in ("bis", "bic") and ops[0].kind == "reg" and ops[0].reg == 2:
            self.combine_status(m, ops[1], b)
            return
        if m in ("bis", "bic"):
            src = ops[0]
            if m == "bic":
                if src.kind == "imm":
                    src = Operand("imm", expr=f"~({src.expr})")
                else:
                    def load_inverted():
                        value, _ = self.source(src, b, True)
                        reg = "al" if b else "ax"
                        if value != reg:
                            self.emit(f"mov {reg}, {value}")
                        self.emit(f"not {reg}")
                    load_inverted()
                    src = None
            x86 = "or" if m == "bis" else "and"

            def body():
                if src is None:
                    self.alu_from_scratch(x86, ops[1], b)
                else:
                    self.alu(x86, src, ops[1], b)
            self.preserve_flags(body)
            return
        if m in ("inc", "incd", "dec", "decd"):
            amount = 2 if m.endswith("d") else 1
            x86 = "add" if m.startswith("inc") else "sub"
            self.alu(x86, Operand("imm", expr=str(amount)), ops[0], b)
            self.set_flags(FLAG_WRITERS[m])
            return
        if m == "clr":
            self.alu("mov", Operand("imm", expr="0"), ops[0], b)
            return
        if m == "tst":
            self.alu("cmp", Operand("imm", expr="0"), ops[0], b, keep_result=False)
            self.set_flags(AFTER_SUB)
            return
        if m == "inv":
            self.alu("xor", Operand("imm", expr="-1"), ops[0], b)
            self.set_flags(AFTER_XOR)
            return
        if m in ("rla", "rlc"):
            if m == "rlc":
                self.carry_in("direct")
            self.alu("add" if m == "rla" else "adc", ops[0], ops[0], b)
            self.set_flags(AFTER_ADD)
            return
        if m == "adc":
            self.carry_in("direct")
            self.alu("adc", Operand("imm", expr="0"), ops[0], b)
            self.set_flags(AFTER_ADD)
            return
        if m == "sbc":
            self.carry_in("inverted")
            self.alu("sbb", Operand("imm", expr="0"), ops[0], b)
            self.set_flags(AFTER_SUB)
            return
        if m in ("rra", "rrc"):
            if m == "rrc":
                self.carry_in("direct")
            self.unary("sar" if m == "rra" else "rcr", ops[0], b, ", 1")
            self.set_flags(FLAG_WRITERS[m])
            return
        if m == "swpb":
            self.swap_bytes(ops[0])
            return
        if m == "sxt":
            self.sign_extend(ops[0])
            return
        if m == "clrc":
            after = self.following(1)
            if after and after[0].mnemonic == "rrc":
                # clrc; rrc X is a logical shift right by one (V not as the MSP430 has it).
                self.unary("shr", parse_operand(after[0].operands[0]), after[0].byte, ", 1")
                self.set_flags(Flags("direct", True, True, False))
                self.skip = 1
                return
            self.emit("clc")
            self.flags.c = "direct"
            return
        if m == "setc":
            self.emit("stc")
            self.flags.c = "direct"
            return
        if m == "nop":
            self.emit("nop")
            return
        if m == "push":
            self.push(ops[0], b)
            return
        if m == "pop":
            if b:
                raise TranslationError("pop.b")
            op = ops[0]
            if op.kind != "reg" or op.reg in (0, 1, 2, 3):
                raise TranslationError("pop into anything but a general register")
            self.emit(f"pop {self.register_word(op.reg)}")
            if self.stack_base is not None:
                self.stack_base -= 2
            return
        if m == "call":
            self.call(ops[0])
            return
        if m == "ret":
            self.emit("ret")
            self.flags = UNKNOWN.copy()
            self.stack_base = None
            return
        if m in ("jmp", "br"):
            self.branch(ops[0], m)
            return
        if m in CONDITIONAL_JUMPS:
            self.conditional_jump(m, ops[0])
            return
        raise TranslationError("unknown instruction")

    def alu_from_scratch(self, x86, dst_op, byte):
        reg = "al" if byte else "ax"
        if dst_op.kind == "reg":
            if byte:
                name = self.register_byte(dst_op.reg)
                if name is None:
                    home = REGISTER_HOMES[dst_op.reg]
                    self.emit(f"mov bx, {home}")
                    self.emit(f"{x86} bl, al")
                    self.emit("mov bh, 0")
                    self.emit(f"mov {home}, bx")
                    return
                self.emit(f"{x86} {name}, al")
                if name.startswith("byte ["):
                    self.emit(f"mov byte [{memory_home(dst_op.reg)}+1], 0")
                else:
                    self.emit(f"mov {BYTE_HALVES[REGISTER_HOMES[dst_op.reg]][1]}, 0")
                return
            self.emit(f"{x86} {self.register_word(dst_op.reg)}, ax")
            return
        size = "byte" if byte else "word"
        self.emit(f"{x86} {size} {self.address(dst_op)}, {reg}")

    def unary(self, x86, op, byte, suffix=""):
        if op.kind == "reg":
            if not byte:
                self.emit(f"{x86} {self.register_word(op.reg)}{suffix}")
                return
            name = self.register_byte(op.reg)
            if name is None:
                home = REGISTER_HOMES[op.reg]
                self.emit(f"mov ax, {home}")
                self.emit(f"{x86} al{suffix}")
                self.emit("mov ah, 0")
                self.emit(f"mov {home}, ax")
                return
            self.emit(f"{x86} {name}{suffix}")
            if name.startswith("byte ["):
                self.emit(f"mov byte [{memory_home(op.reg)}+1], 0")
            else:
                self.emit(f"mov {BYTE_HALVES[REGISTER_HOMES[op.reg]][1]}, 0")
            return
        if op.kind in ("indexed", "indirect", "absolute", "symbolic"):
            size = "byte" if byte else "word"
            self.emit(f"{x86} {size} {self.address(op)}{suffix}")
            return
        raise TranslationError("operand of a one-operand instruction")

    def swap_bytes(self, op):
        if op.kind == "reg" and REGISTER_HOMES.get(op.reg) in BYTE_HALVES:
            low, high = BYTE_HALVES[REGISTER_HOMES[op.reg]]
            self.emit(f"xchg {low}, {high}")
            return
        if op.kind == "reg":
            target = self.register_word(op.reg)
        else:
            target = "word " + self.address(op)
        self.emit(f"mov ax, {target}")
        self.emit("xchg al, ah")
        self.emit(f"mov {target}, ax")

    def sign_extend(self, op):
        if op.kind == "reg":
            target = self.register_word(op.reg)
        else:
            target = "word " + self.address(op)
        low = self.register_byte(op.reg) if op.kind == "reg" else None
        if op.kind == "reg" and low is not None:
            self.emit(f"mov al, {low}")
        else:
            self.emit(f"mov ax, {target}")
        self.emit("cbw")
        self.emit(f"mov {target}, ax")
        if self.live:
            self.emit("test ax, ax")
        self.set_flags(AFTER_LOGIC)

    def push(self, op, byte):
        if byte:
            raise TranslationError("push.b")
        if op.kind == "imm":
            self.emit(f"mov ax, {self.immediate(op, False)}")
            self.emit("push ax")
        elif op.kind == "reg":
            if op.reg in (0, 1, 2, 3):
                raise TranslationError(f"push r{op.reg}")
            self.emit(f"push {self.register_word(op.reg)}")
        else:
            if op.kind in ("indexed", "indirect", "autoinc") and op.reg == 1:
                raise TranslationError("push of a stack operand")
            ref = self.address(op)
            self.emit(f"push word {ref}")
            if op.kind == "autoinc":
                self.add_to_register(op.reg, 2)
        if self.stack_base is not None:
            self.stack_base += 2

    def call(self, op):
        if op.kind == "imm":
            target = self.unit.rename_expr(op.expr)
            if target in INLINE_CALLS:
                # The macro keeps SP as it was; the flags count as clobbered.
                self.emit(INLINE_CALLS[target])
                self.flags = UNKNOWN.copy()
                return
            self.emit(f"call {target}")
        elif op.kind == "reg":
            self.emit(f"call {self.register_word(op.reg)}")
        elif op.kind in ("indexed", "indirect", "absolute", "symbolic"):
            if op.kind in ("indexed", "indirect") and op.reg == 1:
                raise TranslationError("call through a stack slot")
            self.emit(f"call word {self.address(op)}")
        else:
            raise TranslationError("call operand")
        self.flags = UNKNOWN.copy()
        self.stack_base = None

    def branch(self, op, mnemonic):
        if mnemonic == "jmp" or op.kind == "imm":
            target = self.unit.rename_expr(op.expr)
            self.emit(f"jmp {target}")
        elif op.kind == "reg":
            self.emit(f"jmp {self.register_word(op.reg)}")
        elif op.kind in ("indexed", "absolute", "symbolic", "indirect"):
            self.emit(f"jmp word {self.address(op)}")
        else:
            raise TranslationError("branch operand")
        self.flags = UNKNOWN.copy()
        self.stack_base = None

    def conditional_jump(self, mnemonic, op):
        need = JUMP_CONDITIONS[mnemonic]
        f = self.flags
        if need in ("z", "nz"):
            ok, cc = f.z, need
        elif need == "s":
            ok, cc = f.n, "s"
        elif need in ("ge", "l"):
            ok, cc = f.n and f.v, need
        else:
            carry_set = need == "carry"
            ok = f.c is not None
            if f.c == "direct":
                cc = "c" if carry_set else "nc"
            elif f.c == "inverted":
                cc = "nc" if carry_set else "c"
            else:
                cc = "nz" if carry_set else "z"
        if not ok:
            raise TranslationError("a jump on flags that are not known here")
        target = self.unit.rename_expr(op.expr)
        jump_id = len(self.jumps)
        self.jumps.append((cc, target))
        self.out.append(("jump", jump_id))

    def following(self, count):
        """The next count instructions, or None where a label or data comes first."""
        found = []
        for kind, item in self.items[self.index + 1:self.index + 1 + count]:
            if kind != "insn":
                return None
            found.append(item)
        return found if len(found) == count else None

    def status_bit_read(self, dst, byte):
        """The bit a status read is taken for, when the code right after it
        shifts that bit down and masks it (mov r2, rN; rra rN (k times);
        and #1, rN); then it suffices to set rN to 0 or 1 with a jump on the
        one 8086 flag, leaving the flags as they were. Returns the bit and the
        number of shifts, or None."""
        if byte or dst.kind != "reg":
            return None
        register = f"r{dst.reg}"
        for shifts in range(3):
            run = self.following(shifts + 1)
            if run is None:
                return None
            if all(i.mnemonic == "rra" and not i.byte and i.operands == [register] for i in run[:-1]) and \
                    run[-1].mnemonic == "and" and not run[-1].byte and \
                    [o.strip() for o in run[-1].operands] == ["#1", register]:
                return shifts, shifts
            if run[-1].mnemonic != "rra" or run[-1].byte or run[-1].operands != [register]:
                return None
        return None

    def carry_set_condition(self):
        """The 8086 condition under which the MSP430 carry is set."""
        sense = self.flags.c
        if sense is None:
            raise TranslationError("the carry is read but not known here")
        return {"direct": "c", "inverted": "nc", "notz": "nz"}[sense]

    def combine_status(self, mnemonic, dst, byte):
        """bic r2, rN and bis r2, rN: rN and-not or or the status register."""
        previous = self.items[self.index - 1] if self.index > 0 else None
        if mnemonic == "bic" and not byte and dst.kind == "reg" and previous and \
                previous[0] == "insn" and previous[1].mnemonic == "mov" and not previous[1].byte and \
                [o.strip() for o in previous[1].operands] == ["#1", f"r{dst.reg}"]:
            # mov #1, rN; bic r2, rN: rN = not C, the carry of a 32-bit add.
            # Clearing rN when C is set leaves the flags as they are.
            label = f".s{len(self.jumps)}"
            self.jumps.append(None)
            self.emit(f"j{INVERSE_CONDITION[self.carry_set_condition()]} short {label}")
            self.emit(f"mov {self.register_word(dst.reg)}, 0")
            self.out.append(f"{label}:")
            return
        f = self.flags
        if not (f.z and f.n and f.v) or f.c is None:
            raise TranslationError("the status register is read where its flags are not known")
        helper = {"direct": "msp_status_direct", "inverted": "msp_status_inverted",
                  "notz": "msp_status_notz"}[f.c]
        self.emit(f"call {helper}")
        if mnemonic == "bic":
            self.emit("not ax")
        self.preserve_flags(lambda: self.alu_from_scratch("and" if mnemonic == "bic" else "or", dst, byte))

    def read_status(self, dst, byte):
        f = self.flags
        bit = self.status_bit_read(dst, byte)
        if bit is not None:
            # The 8086 condition under which the bit is clear.
            number, shifts = bit
            if number == 0:
                clear = {"direct": "nc", "inverted": "c", "notz": "z", None: None}[f.c]
            elif number == 1:
                clear = "nz" if f.z else None
            else:
                clear = "ns" if f.n else None
            if clear is None:
                raise TranslationError(f"status bit {number} is read where it is not known")
            target = self.register_word(dst.reg)
            self.emit(f"mov {target}, 0")
            label = f".s{len(self.jumps)}"
            self.jumps.append(None)
            self.emit(f"j{clear} short {label}")
            self.emit(f"mov {target}, 1")
            self.out.append(f"{label}:")
            self.skip = shifts  # the shifts are done; the mask keeps its flags
            return
        if not (f.z and f.n and f.v) or f.c is None:
            raise TranslationError("the status register is read where its flags are not known")
        helper = {"direct": "msp_status_direct", "inverted": "msp_status_inverted",
                  "notz": "msp_status_notz"}[f.c]
        self.emit(f"call {helper}")
        self.alu_from_scratch("mov", dst, byte)


# ---------------------------------------------------------------- the program

def reachable(units, roots):
    by_symbol = {}
    chunks = [c for u in units for c in u.chunks]
    for c in chunks:
        for name in c.defines:
            if name in by_symbol:
                raise TranslationError(f"{name} is defined twice")
            by_symbol[name] = c
    # Labels inside a chunk (jump targets, local data) belong to it as well.
    for c in chunks:
        for kind, item in c.items:
            if kind == "label" and item not in by_symbol:
                by_symbol[item] = c
    work = [by_symbol[r] for r in roots if r in by_symbol]
    work += [c for c in chunks if c.keep]
    for c in work:
        c.keep = True
    while work:
        c = work.pop()
        for name in c.references:
            target = by_symbol.get(name)
            if target is not None and not target.keep:
                target.keep = True
                work.append(target)
    return by_symbol


def jump_lines(jump_id, jumps, long_jumps):
    cc, target = jumps[jump_id]
    if jump_id in long_jumps:
        return [f"    j{INVERSE_CONDITION[cc]} short .j{jump_id}",
                f"    jmp {target}",
                f".j{jump_id}:"]
    return [f"    j{cc} short {target}"]


def write_program(path, origin, map_file, preludes, units, jumps, long_jumps):
    lines = ["; Generated by msp430_to_8086.py: do not edit.", "cpu 8086", "bits 16",
             f"org {origin}"]
    if map_file:
        lines.append(f"[map symbols {map_file}]")
    line_of_jump = {}
    for prelude in preludes:
        lines.append(f"%include \"{prelude}\"")
    lines.append("section .text")
    for unit in units:
        for c in unit.chunks:
            if c.kind != "text" or not c.keep:
                continue
            lines.append(f"; {c.name} ({unit.path})")
            for item in c.output:
                if isinstance(item, tuple):
                    lines.extend(jump_lines(item[1], jumps, long_jumps))
                    if item[1] not in long_jumps:
                        line_of_jump[len(lines)] = item[1]
                else:
                    lines.append(item)
    lines.append("section .data")
    for unit in units:
        for c in unit.chunks:
            if c.kind != "data" or not c.keep:
                continue
            if c.name.startswith(".init_array"):
                continue
            emit_chunk(lines, c, "align")
    lines.append("    align 2, db 0")
    lines.append("__init_array_start:")
    for unit in units:
        for c in unit.chunks:
            if c.kind == "data" and c.keep and c.name.startswith(".init_array"):
                emit_chunk(lines, c, "align")
    lines.append("__init_array_end:")
    lines.append("section .bss")
    lines.append("__bss_start:")
    for number in MEMORY_REGISTERS:
        lines.append(f"{memory_home(number)}: resw 1")
    for unit in units:
        for c in unit.chunks:
            if c.kind == "bss" and c.keep:
                emit_chunk(lines, c, "alignb")
    lines.append("    alignb 2")
    lines.append("__bss_end:")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return line_of_jump


def emit_chunk(lines, chunk, align_word):
    for kind, item in chunk.items:
        if kind == "label":
            lines.append(f"{item}:")
        elif kind == "align":
            if item > 1:
                lines.append(f"    {align_word} {item}" + (", db 0" if align_word == "align" else ""))
        elif kind == "data":
            lines.append(item)


def assemble(nasm, source, binary, map_file, line_of_jump):
    """Runs NASM; returns the jumps it found out of short range (an empty set when it succeeded)."""
    result = subprocess.run([nasm, "-f", "bin", "-o", binary, source],
                            capture_output=True, text=True)
    if result.returncode == 0:
        return set()
    far = set()
    other = []
    name = os.path.basename(source)
    for line in result.stderr.splitlines():
        m = re.match(r"^(.*?):(\d+): error: short jump is out of range", line)
        if m and os.path.basename(m.group(1)) == name and int(m.group(2)) in line_of_jump:
            far.add(line_of_jump[int(m.group(2))])
        elif "error" in line:
            other.append(line)
    if other or not far:
        raise TranslationError("nasm failed:\n" + "\n".join(other or result.stderr.splitlines()))
    return far


def check_bss_end(map_file, limit):
    """The heap and the stack need the room above the BSS."""
    if not map_file:
        raise TranslationError("--bss-limit needs --map")
    with open(map_file) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and fields[2] == "__bss_end":
                end = int(fields[1], 16)
                if end > limit:
                    raise TranslationError(f"code, data and BSS end at {end:04X}h, above {limit:04X}h: "
                                           "too little room is left for the heap and the stack")
                return
    raise TranslationError(f"{map_file} names no __bss_end")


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
                    FunctionTranslator(unit, c, jumps).translate()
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
