// A DOS executable on the simulated PC's own 8088: DOS's loader (the
// program segment prefix with the command tail, an MZ .EXE's relocations and
// stack, a .COM's one segment), the vectors at the BIOS's entries, and the
// run until the program ends through DOS.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/cpu8088/machine_bus.h"

namespace sim {
class Machine;
}

namespace sim::cpu8088 {

// Where DOS leaves the first free paragraph, above itself and its shell.
constexpr uint16_t kPspSegment = 0x0800;

// The loader refused the file, with DOS's words for why.
struct DosLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DosProgramOptions {
    std::string command_tail; // what follows the program's name, without the leading space
    unsigned memory_kb = 640; // conventional memory, as the BIOS reports it at 0040:0013
    TextOutput output;        // INT 21h AH=09h and AH=40h text
};

class DosProgram {
  public:
    // Loads `file` (MZ when it starts with "MZ", else a .COM image) into the
    // machine's memory. Throws DosLoadError for a file DOS would not run.
    DosProgram(Machine &machine, const std::vector<uint8_t> &file,
               const DosProgramOptions &options);

    // Runs until the program ends: the machine's ProgramExit (and whatever
    // else its services throw, such as the end of a key script) leaves
    // here. `every` is called about every `interval` instructions with the
    // machine's time (for pacing a run to real time); a halted CPU, which
    // no interrupt of this machine would wake, is a program fault.
    void run(const std::function<void()> &every = {}, uint64_t interval = 4096);

    Cpu &cpu() { return cpu_; }
    uint16_t psp() const { return kPspSegment; }

  private:
    std::unique_ptr<MachineBus> bus_;
    Cpu cpu_;
};

} // namespace sim::cpu8088
