// Machine dumps for tests and for comparison with a real emulator: the BIOS
// mode byte, the two register copies, the CGA registers and the video memory
// of every window the machine has, as JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim/machine.h"

namespace frontend {

// A run on the simulated 8088 (--dos) gives its dumps the processor's time,
// under "cpu": clocks of 4.77 MHz and instructions since the program began.
struct CpuTime {
    uint64_t clocks = 0, instructions = 0;
};
// Where the dumps read it while such a run goes on; an empty function: none.
void set_cpu_time_source(std::function<CpuTime()> source);

std::string dump_json(sim::Machine &machine);

// The observation log as JSON, one event an element.
std::string log_json(const sim::Machine &machine);

} // namespace frontend
