"""The 8086 side of the differential test, behind the few calls it needs, so
that another 8086 model can take Unicorn's place: one 64 KB segment
(CS = DS = SS = ES = 0), its bytes, the word registers and a run from an
address until another is reached."""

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


def make_cpu(name):
    if name == "unicorn":
        return UnicornCpu()
    raise ValueError(f"unknown 8086 model {name}")
