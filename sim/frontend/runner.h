// The host front end shared by both programs: options, machine set-up, the
// key script, screenshots and dumps, and the exit status.
#pragma once

namespace frontend {

typedef int (*ProgramEntry)(int argc, char **argv);

struct ProgramInfo {
    const char *name;            // "tavir"
    const char *default_machine; // "cga"
    ProgramEntry entry;
};

// Runs the program on a simulated machine as the command line asks and
// returns the process exit status.
int run(const ProgramInfo &program, int argc, char **argv);

} // namespace frontend
