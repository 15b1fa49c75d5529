"""Which of the callee-saved registers r4-r10 a function keeps in SI, DI and
BP: the ones its code uses most, where that makes its 8086 code cheaper.
Each choice is translated and its cost counted (an instruction inside a loop
as LOOP_WEIGHT), so what the homes do to byte operations (SI, DI and BP have
no byte halves) and to addresses (only they and BX can address) is counted
as it comes out."""

import itertools

from errors import TranslationError
from flags import CONDITIONAL_JUMPS
from homes import CALLEE_SAVED, CANONICAL, INDEX_REGISTERS, Homes, callee_saved_home
from operands import parse_operand

LOOP_WEIGHT = 8
INDEX_HOMES = ("si", "di", "bp")


def mentioned(chunk, repeated, most=4):
    """The callee-saved registers the function names most (inside loops
    counted LOOP_WEIGHT times), at most most of them."""
    counts = {}
    for k, (kind, item) in enumerate(chunk.items):
        if kind == "insn":
            for text in item.operands:
                op = parse_operand(text)
                if op.reg in CALLEE_SAVED:
                    counts[op.reg] = counts.get(op.reg, 0) + (LOOP_WEIGHT if repeated[k] else 1)
    return set(sorted(counts, key=lambda n: (-counts[n], n))[:most])


def in_loops(unit, chunk):
    """For each item, whether a backward jump of the function repeats it."""
    items = chunk.items
    at = {item: k for k, (kind, item) in enumerate(items) if kind == "label"}
    repeated = [False] * len(items)
    for k, (kind, item) in enumerate(items):
        if kind == "insn" and (item.mnemonic in ("jmp", "br") or item.mnemonic in CONDITIONAL_JUMPS):
            op = parse_operand(item.operands[0])
            target = at.get(unit.rename_expr(op.expr)) if op.kind in ("imm", "symbolic") else None
            if target is not None and target <= k:
                for j in range(target, k + 1):
                    repeated[j] = True
    return repeated


def cost(translator_class, unit, chunk, jumps, homes, repeated):
    """The weighted count of the function's 8086 instructions with these
    homes, or None where they cannot be used."""
    out = []
    translator = translator_class(unit, chunk, list(jumps), homes, out)
    try:
        translator.translate()
    except TranslationError:
        return None
    starts = translator.starts + [len(out)]
    total = 0
    for k in range(len(chunk.items)):
        lines = sum(1 for line in out[starts[k]:starts[k + 1]]
                    if isinstance(line, tuple) or line.startswith("    "))
        total += lines * (LOOP_WEIGHT if repeated[k] else 1)
    return total


def candidates(used):
    """Permutations of r4-r10's homes that put up to three of the used
    registers in SI, DI and BP, the others keeping homes in memory."""
    used = sorted(used)
    for count in range(min(3, len(used)), 0, -1):
        for chosen in itertools.permutations(used, count):
            assignment = dict(zip(chosen, INDEX_HOMES))
            taken = set(assignment.values())
            for number in CALLEE_SAVED:  # the others where they were, if free
                if number not in assignment and callee_saved_home(number) not in taken:
                    assignment[number] = callee_saved_home(number)
                    taken.add(assignment[number])
            free = [callee_saved_home(n) for n in CALLEE_SAVED if callee_saved_home(n) not in taken]
            for number in CALLEE_SAVED:
                if number not in assignment:
                    assignment[number] = free.pop(0)
            yield assignment


def choose_homes(translator_class, unit, chunk, jumps):
    repeated = in_loops(unit, chunk)
    used = mentioned(chunk, repeated)
    if not any(callee_saved_home(n) not in INDEX_REGISTERS for n in used):
        return CANONICAL  # the ones it uses most are in index registers already
    best_cost = cost(translator_class, unit, chunk, jumps, CANONICAL, repeated)
    if best_cost is None:
        return CANONICAL
    best = CANONICAL
    seen = set()
    for assignment in candidates(used):
        key = tuple(sorted(assignment.items()))
        if key in seen:
            continue
        seen.add(key)
        homes = Homes(assignment)
        trial = cost(translator_class, unit, chunk, jumps, homes, repeated)
        if trial is not None and trial < best_cost:
            best, best_cost = homes, trial
    return best
