// Machine dumps for tests and for comparison with a real emulator: the BIOS
// mode byte, the two register copies, the CGA registers and the video memory
// of every window the machine has, as JSON.
#pragma once

#include <string>

#include "sim/machine.h"

namespace frontend {

std::string dump_json(sim::Machine &machine);

// The observation log as JSON, one event an element.
std::string log_json(const sim::Machine &machine);

} // namespace frontend
