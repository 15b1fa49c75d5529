"""Where the MSP430's registers live on the 8086, and the platform routines
that are written in place of their calls."""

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


def memory_home(number):
    return f"msp_r{number}"



CALLEE_SAVED = (4, 5, 6, 7, 8, 9, 10)


class Homes:
    """Where each register lives in a function: an 8086 register (cpu) or a
    word of the data segment (slots).

    The callee-saved registers r4-r10 may share out their seven homes (SI,
    DI, BP and four words) differently in each function: a function saves
    with PUSH and restores with POP, through its own homes, every one of
    them it changes, and none is an argument or a result, so whatever homes
    a caller and a callee give them, each home holds on return what it held
    at the call."""

    def __init__(self, callee_saved=None):
        """callee_saved: {register: home} for a permutation of r4-r10's homes."""
        self.cpu = dict(REGISTER_HOMES)
        self.slots = {number: memory_home(number) for number in MEMORY_REGISTERS}
        for number, home in (callee_saved or {}).items():
            self.cpu.pop(number, None)
            self.slots.pop(number, None)
            if home in INDEX_REGISTERS:
                self.cpu[number] = home
            else:
                self.slots[number] = home

    def canonical(self):
        return self.cpu == REGISTER_HOMES and all(self.slots[n] == memory_home(n) for n in MEMORY_REGISTERS)


def callee_saved_home(number):
    return REGISTER_HOMES.get(number) or memory_home(number)


CANONICAL = Homes()
