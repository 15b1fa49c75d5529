// The host front end shared by both programs: options, machine set-up, the
// key script, screenshots and dumps, and the exit status.
#pragma once

#include <string>

#include "sim/machine.h"

namespace frontend {

typedef int (*ProgramEntry)(int argc, char **argv);

struct ProgramInfo {
    const char *name;            // "tavir"
    const char *default_machine; // "cga"
    ProgramEntry entry;
    const char *own_help = ""; // the program's own switches and keys, for --help
};

// Runs the program on a simulated machine as the command line asks and
// returns the process exit status.
int run(const ProgramInfo &program, int argc, char **argv);

// Why the options describe a machine no PC is (empty when they do not): the
// probe answers must not find the plane hardware, which sits on a CGA, on a
// machine without one, whose 3DAh then never shows a vertical retrace.
std::string impossible_machine(const sim::MachineOptions &options);

} // namespace frontend
