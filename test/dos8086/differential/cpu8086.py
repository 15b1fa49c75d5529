"""The 8086 side of the differential test, behind the few calls it needs, so
that another 8086 model can take Unicorn's place: one 64 KB segment
(CS = DS = SS = ES = 0), its bytes, the word registers and a run from an
address until another is reached."""

import struct
import subprocess

WORD_REGISTERS = ("ax", "bx", "cx", "dx", "si", "di", "bp", "sp", "flags")


class Cpu8086:
    """What the test asks of an 8086 model."""

    def write(self, address, data):
        raise NotImplementedError

    def read(self, address, size):
        raise NotImplementedError

    def set_registers(self, values):
        """values: {name: word} for names of WORD_REGISTERS."""
        raise NotImplementedError

    def registers(self):
        raise NotImplementedError

    def run(self, start, stop, limit):
        """Runs from start until IP is stop, at most limit instructions;
        True when it got there."""
        raise NotImplementedError


class UnicornCpu(Cpu8086):
    """Unicorn's x86 in 16-bit mode. A later CPU than the 8088, which the
    translated code does not tell apart: it uses no shift by more than 1, no
    PUSH SP and no undefined flag."""

    def __init__(self):
        import unicorn
        from unicorn import x86_const
        self.unicorn = unicorn
        self.uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
        self.uc.mem_map(0, 0x10000)
        self.ids = {name: getattr(x86_const, f"UC_X86_REG_{name.upper()}") for name in WORD_REGISTERS}
        self.ids["flags"] = x86_const.UC_X86_REG_EFLAGS
        self.ip = x86_const.UC_X86_REG_IP
        for segment in ("CS", "DS", "ES", "SS"):
            self.uc.reg_write(getattr(x86_const, f"UC_X86_REG_{segment}"), 0)

    def write(self, address, data):
        self.uc.mem_write(address, bytes(data))

    def read(self, address, size):
        return bytes(self.uc.mem_read(address, size))

    def set_registers(self, values):
        for name, value in values.items():
            self.uc.reg_write(self.ids[name], value & 0xFFFF)

    def registers(self):
        return {name: self.uc.reg_read(self.ids[name]) & 0xFFFF for name in WORD_REGISTERS}

    def run(self, start, stop, limit):
        try:
            self.uc.emu_start(start, stop, count=limit)
        except self.unicorn.UcError:
            return False
        return self.uc.reg_read(self.ip) == stop


class Cpu8088(Cpu8086):
    """Our own 8088 core (sim/cpu8088) through cpu8088_runner, which runs
    one segment's state a record at a time."""

    RECORD = struct.Struct("<9HHHI")

    def __init__(self, runner):
        self.memory = bytearray(0x10000)
        self.values = {name: 0 for name in WORD_REGISTERS}
        self.process = subprocess.Popen([runner], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def write(self, address, data):
        self.memory[address:address + len(data)] = data

    def read(self, address, size):
        return bytes(self.memory[address:address + size])

    def set_registers(self, values):
        self.values.update({name: value & 0xFFFF for name, value in values.items()})

    def registers(self):
        return dict(self.values)

    def run(self, start, stop, limit):
        words = [self.values[name] for name in WORD_REGISTERS]
        self.process.stdin.write(bytes(self.memory) + self.RECORD.pack(*words, start, stop, limit))
        self.process.stdin.flush()
        reply = self.process.stdout.read(1 + 18 + 0x10000)
        if len(reply) != 1 + 18 + 0x10000:
            raise RuntimeError("cpu8088_runner stopped")
        for name, value in zip(WORD_REGISTERS, struct.unpack_from("<9H", reply, 1)):
            self.values[name] = value
        self.memory[:] = reply[19:]
        return reply[0] == 1

    def __del__(self):
        if getattr(self, "process", None) and self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait()


def make_cpu(name, runner=None):
    """unicorn, or cpu8088 (with the path of cpu8088_runner)."""
    if name == "unicorn":
        return UnicornCpu()
    if name == "cpu8088":
        return Cpu8088(runner)
    raise ValueError(f"unknown 8086 model {name}")
