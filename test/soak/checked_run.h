// One whole run of tavir on a simulated machine, watched from outside the way
// a logic analyser on the bus would: the exit code and message, RAM
// writes, the heap, the mode and cursor shape left at exit, and the UI screen
// each time the menu opens after a test screen. Shared by the soak and the
// whole-run fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/machine.h"

namespace soak {

// What the BIOS reports as the current mode at start, beside what it set.
enum class StartReport {
    AsSet,       // the mode the machine booted in
    KeptMemory,  // the same mode with bit 7 set, as after a mode set that kept memory
    MonoOnColour // mode 7 on a machine whose adapter showing it is a colour card
};

struct RunSetup {
    sim::MachineOptions machine;
    StartReport report = StartReport::AsSet;
    std::vector<std::string> words; // the program's command line, without its name
    std::vector<uint8_t> keys;      // DOS console bytes
    long refused_heap_requests = 0; // the first n menu buffers cannot be allocated (-1: none can)
};

struct RunResult {
    enum class End { Exit, KeysRanOut, CtrlC, PortReadLimit, Fault } end = End::Exit;
    int exit_code = 0;
    long menus_opened = 0;
    size_t keys_read = 0;            // console bytes the program read
    long screens_compared = 0;       // menu openings after a test screen
    std::vector<std::string> faults; // empty when the run held
};

// The bound on port reads per run: far more than any sound run needs for the
// keys it is given, far less than a run polling a port forever reaches.
unsigned long long port_read_bound(size_t key_count);

// Runs the program; never throws for anything the program or machine does.
RunResult checked_run(const RunSetup &setup);

// Whether the machine options can be built at all (preset and start mode).
bool machine_can_start(const sim::MachineOptions &options);

// A one-line description of the setup, for a failure report.
std::string describe(const RunSetup &setup);

} // namespace soak
