"""The instructions of one function translated into 8086 assembly."""

from errors import TranslationError
from flags import (AFTER_ADD, AFTER_LOGIC, AFTER_SUB, AFTER_XOR, CONDITIONAL_JUMPS, FLAG_WRITERS,
                   UNKNOWN, Flags, live_flags_after, reads_flags)
from allocation import choose_homes
from liveness import high_bytes_live_after
from homes import BYTE_HALVES, CANONICAL, INDEX_REGISTERS, INLINE_CALLS
from operands import Operand, parse_operand

JUMP_CONDITIONS = {
    # mnemonic: (flag needed, x86 condition for each carry sense or for the flag)
    "jeq": "z", "jz": "z", "jne": "nz", "jnz": "nz", "jn": "s", "jge": "ge", "jl": "l",
    "jc": "carry", "jhs": "carry", "jnc": "nocarry", "jlo": "nocarry",
}
INVERSE_CONDITION = {"z": "nz", "nz": "z", "s": "ns", "ns": "s", "ge": "l", "l": "ge",
                     "c": "nc", "nc": "c"}


class FunctionTranslator:
    """Translates the instructions of one text chunk."""

    def __init__(self, unit, chunk, jumps, homes=CANONICAL, out=None):
        self.unit = unit
        self.chunk = chunk
        self.out = chunk.output if out is None else out
        self.jumps = jumps
        self.homes = homes
        self.flags = UNKNOWN.copy()
        # When stack_base is not None, BX holds the MSP430's SP + stack_base:
        # an N(r1) operand is [bx+N-stack_base].
        self.stack_base = None
        # Bytes the translation itself has pushed (PUSHF), which the MSP430's
        # SP does not count: the 8086's SP is the MSP430's minus these.
        self.hidden_pushes = 0

    def emit(self, text):
        self.out.append("    " + text)
        # Whatever writes BX (a call or a platform macro among them) ends the
        # copy of SP in it.
        words = text.replace(",", " ").split()
        if words[0] == "call" or words[0] in INLINE_CALLS.values() or \
                (len(words) > 1 and words[1] in ("bx", "bl", "bh")):
            self.stack_base = None

    def translate(self):
        items = self.chunk.items
        self.items = items
        self.skip = 0
        self.high_live_after = high_bytes_live_after(self.unit, self.chunk)
        self.starts = []  # where each item's 8086 lines begin in out
        for index, (kind, item) in enumerate(items):
            self.starts.append(len(self.out))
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
                self.live = live_flags_after(items, index)
                self.high_live = self.high_live_after[index]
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
            self.stack_base = -self.hidden_pushes

    def address(self, op, scratch="bx"):
        """The memory reference for a memory operand, loading a base if needed."""
        if op.kind in ("absolute", "symbolic"):
            return f"[{self.unit.rename_expr(op.expr)}]"
        disp = self.unit.rename_expr(op.expr)
        if op.reg == 1:
            self.ensure_stack_base()
            if self.stack_base == 0:
                return f"[bx+({disp})]"
            return f"[bx+({disp}){-self.stack_base:+d}]"
        if op.reg in (0, 2, 3):
            raise TranslationError(f"r{op.reg} as an address")
        home = self.homes.cpu.get(op.reg)
        if home in INDEX_REGISTERS:
            return f"[{home}+({disp})]"
        source = home if home else f"[{self.homes.slots[op.reg]}]"
        self.emit(f"mov {scratch}, {source}")
        return f"[{scratch}+({disp})]"

    def needs_scratch_base(self, op):
        if op.kind not in ("indexed", "indirect", "autoinc"):
            return False
        return self.homes.cpu.get(op.reg) not in INDEX_REGISTERS

    def is_memory(self, op):
        if op.kind in ("indexed", "indirect", "autoinc", "absolute", "symbolic"):
            return True
        return op.kind == "reg" and op.reg not in self.homes.cpu and op.reg != 1

    def register_word(self, number):
        if number == 1:
            return "sp"
        if number in (0, 2, 3):
            raise TranslationError(f"r{number} as a general register")
        home = self.homes.cpu.get(number)
        return home if home else f"word [{self.homes.slots[number]}]"

    def register_byte(self, number):
        """The low byte of a register, or None where it has no byte name."""
        if number in (0, 1, 2, 3):
            raise TranslationError(f"r{number} as a byte register")
        home = self.homes.cpu.get(number)
        if home is None:
            return f"byte [{self.homes.slots[number]}]"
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
            # The MSP430's SP stays where it was: stack_base does not move.
            self.emit("pushf")
            self.hidden_pushes += 2
            body()
            self.emit("popf")
            self.hidden_pushes -= 2
        else:
            body()

    def add_to_register(self, number, amount):
        """rN += amount without touching the flags when they are live."""
        home = self.homes.cpu.get(number)
        if home in INDEX_REGISTERS:
            self.emit(f"lea {home}, [{home}+{amount}]")
            return
        target = home if home else f"word [{self.homes.slots[number]}]"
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
                    self.emit(f"mov ax, {self.homes.cpu[op.reg]}")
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
        if x86 == "cmp" and self.compare_register_with_zero(src_op, dst_op, byte):
            return
        if x86 == "mov" and byte and self.byte_move_by_word(src_op, dst_op):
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
                self.byte_into_index_register(x86, src, dst_op.reg, keep_result)
                return
            self.emit(f"{x86} {name}, {src}")
            if keep_result:
                self.clear_high_byte(dst_op.reg)
            return
        if dst_op.kind in ("imm", "autoinc"):
            raise TranslationError("an immediate or auto-increment destination")
        size = "byte" if byte else "word"
        self.emit(f"{x86} {size} {self.address(dst_op)}, {src}")

    def byte_move_by_word(self, src_op, dst_op):
        """mov.b between two registers in 8086 registers, where one of them
        is SI, DI or BP: the word moved, then bits 15-8 cleared where they
        are read (with AND where the flags are not wanted)."""
        homes = self.homes.cpu
        if src_op.kind != "reg" or dst_op.kind != "reg" or src_op.reg not in homes or \
                dst_op.reg not in homes or src_op.reg == dst_op.reg:
            return False
        src, dst = homes[src_op.reg], homes[dst_op.reg]
        if src in BYTE_HALVES and dst in BYTE_HALVES:
            return False  # mov dl, cl
        if dst in BYTE_HALVES:
            self.emit(f"mov {dst}, {src}")
            self.clear_high_byte(dst_op.reg)
            return True
        if not self.high_byte_read(dst_op.reg):
            self.emit(f"mov {dst}, {src}")
            return True
        if self.live:
            return False
        self.emit(f"mov {dst}, {src}")
        self.emit(f"and {dst}, 255")
        return True

    def compare_register_with_zero(self, src_op, dst_op, byte):
        """cmp #0, rN (tst rN) for a register in an 8086 register: TEST
        leaves the flags CMP with 0 does (CF and OF clear, ZF and SF of the
        value) in a byte less."""
        if src_op.kind != "imm" or self.immediate(src_op, byte) != "0" or dst_op.kind != "reg" or \
                dst_op.reg not in self.homes.cpu:
            return False
        if not byte:
            name = self.homes.cpu[dst_op.reg]
        else:
            name = self.register_byte(dst_op.reg)
            if name is None:
                self.emit(f"mov ax, {self.homes.cpu[dst_op.reg]}")
                name = "al"
        self.emit(f"test {name}, {name}")
        return True

    def byte_into_index_register(self, x86, src, number, keep_result):
        """A byte operation into SI, DI or BP, which have no byte half: in a
        scratch register, or as a word move where bits 15-8 are not read."""
        home = self.homes.cpu[number]
        whole = {"al": "ax", "dl": "dx", "cl": "cx"}.get(src)
        if x86 == "mov" and whole and not self.high_byte_read(number):
            self.emit(f"mov {home}, {whole}")
            return
        scratch, low, high = ("bx", "bl", "bh") if src in ("al",) else ("ax", "al", "ah")
        if x86 != "mov":
            self.emit(f"mov {scratch}, {home}")
        self.emit(f"{x86} {low}, {src}")
        if keep_result:
            if self.high_byte_read(number):
                self.emit(f"mov {high}, 0")
            self.emit(f"mov {home}, {scratch}")

    def high_byte_read(self, number):
        """Whether code after this instruction reads bits 15-8 of rN before
        setting them: a byte result must clear them only then."""
        return number in self.high_live

    def clear_high_byte(self, number):
        """mov.b rN, rN: bits 15-8 cleared, the flags left alone."""
        if not self.high_byte_read(number):
            return
        home = self.homes.cpu.get(number)
        if home is None:
            self.emit(f"mov byte [{self.homes.slots[number]}+1], 0")
        elif home in BYTE_HALVES:
            self.emit(f"mov {BYTE_HALVES[home][1]}, 0")
        else:
            self.emit(f"mov ax, {home}")
            self.emit("mov ah, 0")
            self.emit(f"mov {home}, ax")

    def follow_stack_pointer(self, x86, src, src_kind):
        """Keeps BX = SP + stack_base true after SP changes by a constant."""
        if x86 == "cmp":
            return
        if self.hidden_pushes:
            raise TranslationError("SP changed while the flags are kept on the stack")
        if self.stack_base is None:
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

    SIMPLE_TWO = {"add": "add", "sub": "sub", "cmp": "cmp", "and": "and", "xor": "xor", "bit": "test"}

    def instruction(self, insn):
        handler = self.HANDLERS.get(insn.mnemonic)
        if handler is None:
            if insn.mnemonic in CONDITIONAL_JUMPS:
                handler = FunctionTranslator.conditional_jump_insn
            else:
                raise TranslationError("unknown instruction")
        handler(self, insn.mnemonic, [parse_operand(o) for o in insn.operands], insn.byte)

    def move(self, m, ops, b):
        if ops[0].kind == "reg" and ops[0].reg == 2:
            self.read_status(ops[1], b)
            return
        if ops[1].kind == "reg" and ops[1].reg == 0:
            raise TranslationError("mov to PC")
        self.alu("mov", ops[0], ops[1], b)

    def two_operand(self, m, ops, b):
        self.alu(self.SIMPLE_TWO[m], ops[0], ops[1], b, keep_result=m not in ("cmp", "bit"))
        self.set_flags(FLAG_WRITERS[m])

    def with_carry(self, m, ops, b):
        """addc and subc, and their one-operand forms adc and sbc."""
        if m in ("adc", "sbc"):
            ops = [Operand("imm", expr="0"), ops[0]]
        adding = m in ("addc", "adc")
        self.carry_in("direct" if adding else "inverted")
        self.alu("adc" if adding else "sbb", ops[0], ops[1], b)
        self.set_flags(AFTER_ADD if adding else AFTER_SUB)

    def bit_set_or_clear(self, m, ops, b):
        """bis and bic, which change no flag."""
        if ops[0].kind == "reg" and ops[0].reg == 2:
            self.combine_status(m, ops[1], b)
            return
        src = ops[0]
        if m == "bic":
            if src.kind == "imm":
                src = Operand("imm", expr=f"~({src.expr})")
            else:
                value, _ = self.source(src, b, True)
                reg = "al" if b else "ax"
                if value != reg:
                    self.emit(f"mov {reg}, {value}")
                self.emit(f"not {reg}")
                src = None
        x86 = "or" if m == "bis" else "and"

        def body():
            if src is None:
                self.alu_from_scratch(x86, ops[1], b)
            else:
                self.alu(x86, src, ops[1], b)
        self.preserve_flags(body)

    def step(self, m, ops, b):
        """inc, incd, dec and decd: ADD and SUB, which set the carry as the MSP430's do."""
        amount = 2 if m.endswith("d") else 1
        self.alu("add" if m.startswith("inc") else "sub", Operand("imm", expr=str(amount)), ops[0], b)
        self.set_flags(FLAG_WRITERS[m])

    def clear(self, m, ops, b):
        self.alu("mov", Operand("imm", expr="0"), ops[0], b)

    def test_zero(self, m, ops, b):
        self.alu("cmp", Operand("imm", expr="0"), ops[0], b, keep_result=False)
        self.set_flags(AFTER_SUB)

    def invert(self, m, ops, b):
        self.alu("xor", Operand("imm", expr="-1"), ops[0], b)
        self.set_flags(AFTER_XOR)

    def rotate_left(self, m, ops, b):
        if m == "rlc":
            self.carry_in("direct")
        self.alu("add" if m == "rla" else "adc", ops[0], ops[0], b)
        self.set_flags(AFTER_ADD)

    def rotate_right(self, m, ops, b):
        if m == "rrc":
            self.carry_in("direct")
        self.unary("sar" if m == "rra" else "rcr", ops[0], b, ", 1")
        self.set_flags(FLAG_WRITERS[m])

    def swap_bytes_insn(self, m, ops, b):
        self.swap_bytes(ops[0])

    def sign_extend_insn(self, m, ops, b):
        self.sign_extend(ops[0])

    def clear_carry(self, m, ops, b):
        after = self.following(1)
        if after and after[0].mnemonic == "rrc":
            # clrc; rrc X is a logical shift right by one (V not as the MSP430 has it).
            self.high_live = self.high_live_after[self.index + 1]
            self.unary("shr", parse_operand(after[0].operands[0]), after[0].byte, ", 1")
            self.set_flags(Flags("direct", True, True, False))
            self.skip = 1
            return
        self.emit("clc")
        self.flags.c = "direct"

    def set_carry(self, m, ops, b):
        self.emit("stc")
        self.flags.c = "direct"

    def no_operation(self, m, ops, b):
        self.emit("nop")

    def push_insn(self, m, ops, b):
        self.push(ops[0], b)

    def pop(self, m, ops, b):
        if b:
            raise TranslationError("pop.b")
        op = ops[0]
        if op.kind != "reg" or op.reg in (0, 1, 2, 3):
            raise TranslationError("pop into anything but a general register")
        self.emit(f"pop {self.register_word(op.reg)}")
        if self.stack_base is not None:
            self.stack_base -= 2

    def call_insn(self, m, ops, b):
        self.call(ops[0])

    def return_insn(self, m, ops, b):
        self.emit("ret")
        self.flags = UNKNOWN.copy()
        self.stack_base = None

    def branch_insn(self, m, ops, b):
        self.branch(ops[0], m)

    def conditional_jump_insn(self, m, ops, b):
        self.conditional_jump(m, ops[0])

    HANDLERS = {
        "mov": move, "add": two_operand, "sub": two_operand, "cmp": two_operand, "and": two_operand,
        "xor": two_operand, "bit": two_operand, "addc": with_carry, "subc": with_carry, "adc": with_carry,
        "sbc": with_carry, "bis": bit_set_or_clear, "bic": bit_set_or_clear, "inc": step, "incd": step,
        "dec": step, "decd": step, "clr": clear, "tst": test_zero, "inv": invert, "rla": rotate_left,
        "rlc": rotate_left, "rra": rotate_right, "rrc": rotate_right, "swpb": swap_bytes_insn,
        "sxt": sign_extend_insn, "clrc": clear_carry, "setc": set_carry, "nop": no_operation,
        "push": push_insn, "pop": pop, "call": call_insn, "ret": return_insn, "jmp": branch_insn,
        "br": branch_insn,
    }

    def alu_from_scratch(self, x86, dst_op, byte):
        reg = "al" if byte else "ax"
        if dst_op.kind == "reg":
            if byte:
                name = self.register_byte(dst_op.reg)
                if name is None:
                    home = self.homes.cpu[dst_op.reg]
                    self.emit(f"mov bx, {home}")
                    self.emit(f"{x86} bl, al")
                    if self.high_byte_read(dst_op.reg):
                        self.emit("mov bh, 0")
                    self.emit(f"mov {home}, bx")
                    return
                self.emit(f"{x86} {name}, al")
                self.clear_high_byte(dst_op.reg)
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
                home = self.homes.cpu[op.reg]
                self.emit(f"mov ax, {home}")
                self.emit(f"{x86} al{suffix}")
                if self.high_byte_read(op.reg):
                    self.emit("mov ah, 0")
                self.emit(f"mov {home}, ax")
                return
            self.emit(f"{x86} {name}{suffix}")
            self.clear_high_byte(op.reg)
            return
        if op.kind in ("indexed", "indirect", "absolute", "symbolic"):
            size = "byte" if byte else "word"
            self.emit(f"{x86} {size} {self.address(op)}{suffix}")
            return
        raise TranslationError("operand of a one-operand instruction")

    def swap_bytes(self, op):
        if op.kind in ("autoinc", "imm"):
            raise TranslationError("operand of a one-operand instruction")
        if op.kind == "reg" and self.homes.cpu.get(op.reg) in BYTE_HALVES:
            low, high = BYTE_HALVES[self.homes.cpu[op.reg]]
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
        if op.kind in ("autoinc", "imm"):
            raise TranslationError("operand of a one-operand instruction")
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


def translate_function(unit, chunk, jumps):
    """The function in the homes that make its code cheapest."""
    FunctionTranslator(unit, chunk, jumps, choose_homes(FunctionTranslator, unit, chunk, jumps)).translate()
