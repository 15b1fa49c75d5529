"""One file of clang's MSP430 assembly read into chunks (one a section) of
labels, instructions and data, with its local names made unique."""
import re

from errors import TranslationError
from operands import split_operands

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


def find_names(unit, raw_lines):
    """Which names are global and which are defined in the unit."""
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


class UnitReader:
    """Reads a unit's lines into its chunks, one section at a time."""

    IGNORED = (".file", ".ident", ".type", ".size", ".globl", ".local", ".addrsig", ".addrsig_sym")

    def __init__(self, unit):
        self.unit = unit
        self.chunk = None
        self.open_section(".text")

    def open_section(self, name, flags=""):
        kind = section_kind(name, flags)
        if kind is None:
            self.chunk = None
            return
        self.chunk = Chunk(kind, name)
        if name.startswith(".init_array"):
            self.chunk.keep = True
        self.unit.chunks.append(self.chunk)

    def line(self, line, where):
        m = re.match(r"^([A-Za-z_.$][A-Za-z0-9_.$]*):\s*(.*)$", line)
        if m:
            self.label(m.group(1))
            line = m.group(2).strip()
            if not line:
                return
        if line.startswith("."):
            parts = line.split(None, 1)
            self.directive(parts[0], parts[1] if len(parts) > 1 else "")
        else:
            self.instruction(line, where)

    def label(self, original):
        if self.chunk is None:
            raise TranslationError("label outside a known section")
        name = self.unit.rename(original)
        self.chunk.items.append(("label", name))
        if not original.startswith(".L"):
            self.chunk.defines.append(name)

    def directive(self, directive, argument):
        chunk = self.chunk
        if directive == ".section":
            fields = split_operands(argument)
            self.open_section(fields[0], ",".join(fields[1:]))
        elif directive in (".text", ".data", ".bss"):
            self.open_section(directive)
        elif directive in (".pushsection", ".popsection", ".weak"):
            raise TranslationError(f"{directive} is not handled")
        elif directive in self.IGNORED:
            pass
        elif directive == ".p2align":
            if chunk is not None and chunk.kind != "text":
                chunk.items.append(("align", 1 << int(split_operands(argument)[0])))
        elif directive in (".comm", ".lcomm"):
            self.common(split_operands(argument))
        elif directive in (".byte", ".short", ".long", ".zero", ".ascii", ".asciz"):
            if chunk is None:
                raise TranslationError("data outside a known section")
            emit_data(self.unit, chunk, directive, argument)
        else:
            raise TranslationError(f"unknown directive {directive}")

    def common(self, fields):
        """.comm and .lcomm: a BSS chunk of its own."""
        name = self.unit.rename(fields[0])
        size = int(fields[1], 0)
        align = int(fields[2], 0) if len(fields) > 2 else 1
        bss = Chunk("bss", ".bss." + name)
        bss.items.append(("align", align))
        bss.items.append(("label", name))
        bss.items.append(("data", f"    resb {size}"))
        bss.defines.append(name)
        self.unit.chunks.append(bss)

    def instruction(self, line, where):
        chunk = self.chunk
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
            chunk.references |= self.unit.symbols_in(re.sub(r"\(r\d+\)$", "", op.lstrip("#&@")))


def parse_unit(path, index):
    unit = Unit(path, index)
    with open(path, encoding="latin-1") as f:
        raw_lines = f.read().splitlines()
    find_names(unit, raw_lines)
    reader = UnitReader(unit)
    for number, raw in enumerate(raw_lines, 1):
        where = f"{path}:{number}"
        line = strip_comment(raw)
        if not line:
            continue
        try:
            reader.line(line, where)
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
