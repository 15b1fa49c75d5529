"""Which registers' bits 15-8 a function may still read: a byte operation
into a register must clear them only where something reads them before they
are written again. Worked out backwards over the function's jumps; whatever
the translator cannot follow (a call, a return, a jump out, a jump table)
counts as reading every register it could."""

from flags import CONDITIONAL_JUMPS
from operands import parse_operand

GENERAL = frozenset(range(4, 16))
ARGUMENTS = frozenset(range(12, 16))  # also the results
CALLEE_SAVED = frozenset(range(4, 11))
# Instructions whose destination operand they only write.
WRITE_ONLY = {"mov", "clr", "pop"}


def word_reads(op, byte):
    """The registers an operand reads in full, as a source."""
    if op.kind in ("indexed", "indirect", "autoinc"):
        return {op.reg}  # an address
    if op.kind == "reg" and not byte:
        return {op.reg}
    return set()


def effect(insn):
    """(registers whose high byte the instruction reads, registers it sets
    whole) for one instruction."""
    m, byte = insn.mnemonic, insn.byte
    ops = [parse_operand(o) for o in insn.operands]
    if m in ("call", "br", "jmp", "ret", "reti"):
        if m == "call":
            # The arguments in, the callee-saved registers through, the rest out.
            reads = set(ARGUMENTS) | set().union(*(word_reads(op, False) for op in ops))
            return reads, GENERAL - CALLEE_SAVED - ARGUMENTS
        if m == "ret":
            return set(ARGUMENTS | CALLEE_SAVED), set()
        if m == "jmp" or (ops and ops[0].kind == "imm"):
            return set(), set()  # followed as a jump, or out (see successors)
        return set(GENERAL), set()
    if m in CONDITIONAL_JUMPS or m in ("clrc", "setc", "nop"):
        return set(), set()
    reads, sets = set(), set()
    if len(ops) == 2:
        src, dst = ops
        reads |= word_reads(src, byte)
        if src.kind == "reg" and src.reg == 2:
            reads = set()
    elif len(ops) == 1:
        dst = ops[0]
    else:
        return set(GENERAL), set()
    if dst.kind == "reg" and dst.reg in GENERAL:
        if m in ("swpb", "push") or (not byte and m not in WRITE_ONLY and m != "sxt"):
            reads.add(dst.reg)
        if m in ("cmp", "bit", "tst", "push"):
            return reads, set()
        if byte or m in WRITE_ONLY or m == "sxt":
            sets.add(dst.reg)  # a byte result clears bits 15-8; sxt reads bits 7-0 only
        return reads, sets
    reads |= word_reads(dst, False) if dst.kind != "reg" else set()
    return reads, sets


def successors(unit, items, index, labels):
    kind, item = items[index]
    following = [index + 1] if index + 1 < len(items) else []
    if kind != "insn":
        return following
    m = item.mnemonic
    if m in ("ret", "reti"):
        return []
    if m in ("jmp", "br") or m in CONDITIONAL_JUMPS:
        op = parse_operand(item.operands[0])
        target = labels.get(unit.rename_expr(op.expr)) if op.kind in ("imm", "symbolic") else None
        out = [] if m in ("jmp", "br") else following
        if target is not None:
            return out + [target]
        if m == "br" and op.kind == "indexed":
            return out + sorted(labels.values())  # a jump table: any label of the function
        return out  # out of the function: effect() counted what it reads
    return following


def high_bytes_live_after(unit, chunk):
    """For each item of the chunk, the registers whose bits 15-8 are read
    later before they are set."""
    items = chunk.items
    labels = {item: k for k, (kind, item) in enumerate(items) if kind == "label"}
    effects = [effect(item) if kind == "insn" else (set(), set()) for kind, item in items]
    for k, (kind, item) in enumerate(items):
        if kind == "insn" and (item.mnemonic in ("jmp", "br") or item.mnemonic in CONDITIONAL_JUMPS):
            op = parse_operand(item.operands[0])
            if op.kind in ("imm", "symbolic") and unit.rename_expr(op.expr) not in labels:
                effects[k] = (set(ARGUMENTS | CALLEE_SAVED), set())  # a tail call
    follow = [successors(unit, items, k, labels) for k in range(len(items))]
    live_in = [set() for _ in items]
    changed = True
    while changed:
        changed = False
        for k in range(len(items) - 1, -1, -1):
            out = set().union(*(live_in[s] for s in follow[k])) if follow[k] else set()
            reads, sets = effects[k]
            new = reads | (out - sets)
            if new != live_in[k]:
                live_in[k] = new
                changed = True
    return [set().union(*(live_in[s] for s in follow[k])) if follow[k] else set() for k in range(len(items))]
