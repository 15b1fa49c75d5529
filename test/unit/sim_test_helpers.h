// Small helpers for the simulated PC's own tests: build a machine, issue a
// service call, read the BIOS data area and the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/machine.h"

namespace sim_tests {

inline sim::MachineOptions machine_options(const std::string &preset, int start_mode = -1) {
    sim::MachineOptions options;
    options.preset = preset;
    options.start_mode = start_mode;
    return options;
}

inline sim::CpuRegisters call(sim::Machine &m, uint8_t number, uint16_t ax, uint16_t bx = 0,
                              uint16_t cx = 0, uint16_t dx = 0) {
    sim::CpuRegisters regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    m.interrupt(number, regs);
    return regs;
}

inline void set_mode(sim::Machine &m, uint8_t mode) {
    call(m, 0x10, mode);
}

inline uint8_t bda(sim::Machine &m, uint16_t offset) {
    return m.read_memory(0x400 + offset);
}
inline uint16_t bda_word(sim::Machine &m, uint16_t offset) {
    return uint16_t(bda(m, offset) | (bda(m, uint16_t(offset + 1)) << 8));
}

inline std::vector<sim::LogEvent> events_of(const sim::Machine &m, sim::LogEvent::Kind kind) {
    std::vector<sim::LogEvent> out;
    for (const auto &event : m.log())
        if (event.kind == kind)
            out.push_back(event);
    return out;
}

struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool operator==(const PortAccess &) const = default;
};

inline std::vector<PortAccess> port_writes(const sim::Machine &m) {
    std::vector<PortAccess> out;
    for (const auto &event : events_of(m, sim::LogEvent::Kind::PortWrite))
        out.push_back({event.port, event.value});
    return out;
}

} // namespace sim_tests
