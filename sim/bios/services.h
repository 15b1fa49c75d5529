// The service models, each one interrupt. They return false for a function
// they do not know, leaving the registers as they were.
#pragma once

#include <string>
#include <vector>

#include "sim/cpu_registers.h"

namespace sim {

class Machine;

bool bios_video_service(Machine &machine, CpuRegisters &regs);
bool bios_system_service(Machine &machine, CpuRegisters &regs);   // INT 15h
bool dos_multiplex_service(Machine &machine, CpuRegisters &regs); // INT 2Fh
bool dos_service(Machine &machine, CpuRegisters &regs);           // INT 21h

// The BIOS's start-up work on the video side: the equipment word and the
// mode set of the mode the machine starts in. Throws std::invalid_argument
// when the machine has no such mode.
void bios_power_on_video(Machine &machine, int start_mode);

} // namespace sim
