"""MSP430 operands as clang writes them."""
import re

from errors import TranslationError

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
