"""What the 8086 flags hold of the MSP430 ones, and which instructions set
and read them."""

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

# The MSP430 flags by the letters Flags uses.
ALL_FLAGS = frozenset("cznv")
JUMP_READS = {"jeq": "z", "jz": "z", "jne": "z", "jnz": "z", "jc": "c", "jhs": "c", "jnc": "c",
              "jlo": "c", "jn": "n", "jge": "nv", "jl": "nv"}


def flags_read(mnemonic, operands):
    """The MSP430 flags an instruction reads."""
    if mnemonic in JUMP_READS:
        return frozenset(JUMP_READS[mnemonic])
    # The status register as a source (mov r2, rN; bic r2, rN ...) reads them all.
    if len(operands) == 2 and operands[0].strip() == "r2":
        return ALL_FLAGS
    if mnemonic in CARRY_READERS:
        return frozenset("c")
    return frozenset()


def flags_written(mnemonic):
    """The MSP430 flags an instruction sets, whatever it reads first."""
    if mnemonic in FLAG_WRITERS:
        return ALL_FLAGS
    if mnemonic in ("clrc", "setc"):
        return frozenset("c")
    return frozenset()


def reads_flags(mnemonic, operands):
    return bool(flags_read(mnemonic, operands))


def live_flags_after(items, index):
    """The flags that the instructions after items[index] read before they
    set them, up to the end of the block."""
    live, settled = set(), set()
    for kind, item in items[index + 1:]:
        if kind == "label":
            break
        if kind != "insn":
            continue
        live |= flags_read(item.mnemonic, item.operands) - settled
        settled |= flags_written(item.mnemonic)
        if settled >= ALL_FLAGS or item.mnemonic in BLOCK_ENDS:
            break
    return frozenset(live)
