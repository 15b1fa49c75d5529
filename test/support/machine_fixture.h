// A simulated PC bound to the platform layer for in-process tests, with
// helpers to look at it from outside: memory, the port and interrupt log,
// the standard error text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/script_engine.h"
#include "sim/machine.h"
#include "simulated_backend.h"

namespace testing_support {

class BoundMachine {
  public:
    explicit BoundMachine(const sim::MachineOptions &options);
    explicit BoundMachine(const std::string &preset, int start_mode = -1);
    ~BoundMachine();

    sim::Machine &machine() { return machine_; }

    uint8_t byte_at(uint16_t segment, uint16_t offset);
    std::vector<uint8_t> bytes_at(uint16_t segment, uint16_t offset, size_t count);
    uint8_t bda(uint16_t offset) { return byte_at(0x40, offset); }

    // Queues DOS console bytes, or named keys ("Up", "Esc", "5"), typed
    // at once as the program asks for them.
    void keys(const std::vector<uint8_t> &bytes);
    void key_names(const std::vector<std::string> &names);
    // Runs `action` when the program next waits for a key with the keys
    // queued before it read.
    void at_next_key_wait(std::function<void()> action);
    // Whether keys or actions are still queued.
    bool keys_left() { return !script_.spent() || !machine_.keyboard().empty(); }

    std::vector<sim::LogEvent> port_writes() const;
    std::vector<sim::LogEvent> port_reads() const;
    std::vector<sim::LogEvent> interrupts() const;
    // Memory writes outside the video memory the machine has: into RAM
    // (other than 0040:0065/66) and onto the open bus.
    std::vector<sim::LogEvent> stray_writes() const;

    const std::string &stderr_text() const { return simulated::stderr_text(); }

  private:
    std::vector<sim::LogEvent> of_kind(sim::LogEvent::Kind kind) const;
    sim::Machine machine_;
    frontend::ScriptEngine script_{machine_};
};

} // namespace testing_support
