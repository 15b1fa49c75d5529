// The programs' own variables (their menus' selections, drawing colours, the
// probes they made) as one block of memory: the build gathers every variable
// of the program code into it, and its contents at process start are kept,
// so that each run of a program in the process, a restart or a test, starts
// from the same values as the first.
#pragma once

#include <cstddef>

namespace simulated {

// Puts the programs' variables back to their values at process start.
void restore_program_data();

// How many bytes the block holds (none where the build gathered none).
size_t program_data_size();

} // namespace simulated
