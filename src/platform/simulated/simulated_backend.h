// Binds the platform layer to a simulated PC. The runner and the tests bind a
// machine before they start program code and unbind it afterwards.
#pragma once

#include "sim/machine.h"

#include <string>

namespace simulated {

void bind_machine(sim::Machine *machine);
sim::Machine *bound_machine();

// What the program wrote to its standard error stream since the last bind.
const std::string &stderr_text();

// Frees the heap block the program left allocated when it was ended from
// outside (a DOS exit or the end of a key script inside a menu).
void release_program_heap();

// The number of heap blocks currently allocated (0 or 1 in a sound program).
int outstanding_heap_blocks();

} // namespace simulated
