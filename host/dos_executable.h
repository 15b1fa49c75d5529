// --dos: a DOS executable run on the simulated PC's own 8088 in place of
// the native program, its text output on the host's streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/options.h"
#include "sim/machine.h"

namespace frontend {

// The file --dos names, read whole; RunnerError when it cannot be.
std::vector<uint8_t> read_dos_executable(const std::string &path);

// Loads and runs it with the program's words as its command tail, until it
// ends through DOS (sim::ProgramExit) or its key script does; a loader's
// refusal is a RunnerError. `windowed` picks the default pace.
int run_dos_executable(const std::vector<uint8_t> &file, sim::Machine &machine,
                       const Options &options, bool windowed);

} // namespace frontend
