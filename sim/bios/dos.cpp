// INT 21h: the DOS console input, writes to a handle, and program exit.
#include "sim/bios/pc.h"
#include "sim/bios/services.h"

namespace sim {

namespace {

constexpr uint8_t kCtrlC = 0x03;

} // namespace

bool dos_service(Pc &pc, CpuRegisters &regs) {
    switch (hi(regs.ax)) {
    case 0x08: {
        // DOS checks for Ctrl+C on this call; its default handler ends the
        // program. DOS gives such a program exit code 0.
        uint8_t byte = pc.keyboard().next_byte();
        if (byte == kCtrlC)
            throw ProgramExit{0, true};
        set_lo(regs.ax, byte);
        return true;
    }
    case 0x09:
        // The string goes to the console (the CPU's side reads it from the
        // program's memory); DOS leaves AL = '$'.
        set_lo(regs.ax, '$');
        return true;
    case 0x40:
        // The text lives in the program's own memory, which the machine does
        // not hold; the platform layer's simulated back end keeps the standard
        // error text itself.
        // DOS reports every byte written.
        regs.ax = regs.cx;
        regs.carry = false;
        return true;
    case 0x4C:
        throw ProgramExit{lo(regs.ax), false};
    default:
        return false;
    }
}

} // namespace sim
