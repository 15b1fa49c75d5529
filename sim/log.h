// The observation log: what a logic analyser on the buses would record.
// Bounded, so that a program caught in a loop cannot grow it without end:
// past the limit events are counted, not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/bios/cpu_registers.h"

namespace sim {

struct LogEvent {
    enum class Kind {
        Interrupt,
        PortRead,
        PortWrite,
        // A write into RAM outside the video windows, other than the BIOS
        // data bytes 0040:0065/0066 a program may keep its register values
        // in: a program's fault.
        RamWrite,
        // A write no memory takes: a video window the machine has no adapter
        // for (or its adapter does not decode in the current mode), or an
        // address nothing decodes. Harmless on real hardware.
        OpenBusWrite,
    };
    Kind kind;
    uint8_t number = 0;   // interrupt number
    CpuRegisters in, out; // interrupt registers
    uint16_t port = 0;
    uint8_t value = 0; // port value or memory value
    bool interrupts_enabled = true;
    uint32_t address = 0; // linear address of a memory write
    bool known = true;    // interrupt: whether the machine knew the service
};

class ObservationLog {
  public:
    // Events kept before the log is cut: enough for any run of the programs
    // through a key script, a few tens of megabytes at most.
    static constexpr size_t kDefaultLimit = 500000;

    void record(const LogEvent &event) {
        if (!enabled_)
            return;
        if (events_.size() < limit_)
            events_.push_back(event);
        else
            ++dropped_;
    }
    const std::vector<LogEvent> &events() const { return events_; }
    // Events recorded after the limit was reached.
    uint64_t dropped() const { return dropped_; }
    void clear() {
        events_.clear();
        dropped_ = 0;
    }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    void set_limit(size_t limit) { limit_ = limit; }

  private:
    std::vector<LogEvent> events_;
    uint64_t dropped_ = 0;
    size_t limit_ = kDefaultLimit;
    bool enabled_ = true;
};

} // namespace sim
