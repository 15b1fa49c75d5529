#include "support/machine_fixture.h"

#include <stdexcept>

namespace testing_support {

static sim::MachineOptions preset_options(const std::string &preset, int start_mode) {
    sim::MachineOptions options;
    options.preset = preset;
    options.start_mode = start_mode;
    return options;
}

BoundMachine::BoundMachine(const sim::MachineOptions &options) : machine_(options) {
    script_.set_key_interval_ms(0);
    simulated::bind_machine(&machine_);
    machine_.clear_log();
}

BoundMachine::BoundMachine(const std::string &preset, int start_mode)
    : BoundMachine(preset_options(preset, start_mode)) {}

BoundMachine::~BoundMachine() {
    simulated::release_program_heap();
    simulated::bind_machine(nullptr);
}

uint8_t BoundMachine::byte_at(uint16_t segment, uint16_t offset) {
    return machine_.read_memory((uint32_t(segment) << 4) + offset);
}

std::vector<uint8_t> BoundMachine::bytes_at(uint16_t segment, uint16_t offset, size_t count) {
    std::vector<uint8_t> out;
    out.reserve(count);
    uint32_t base = (uint32_t(segment) << 4) + offset;
    for (size_t k = 0; k < count; ++k)
        out.push_back(machine_.read_memory(base + uint32_t(k)));
    return out;
}

void BoundMachine::keys(const std::vector<uint8_t> &bytes) {
    for (uint8_t byte : bytes)
        script_.add_key({byte});
}

void BoundMachine::at_next_key_wait(std::function<void()> action) {
    script_.add_action(std::move(action));
}

void BoundMachine::key_names(const std::vector<std::string> &names) {
    for (const auto &name : names) {
        std::vector<uint8_t> bytes =
            name.size() == 1 ? std::vector<uint8_t>{uint8_t(name[0])} : sim::named_key_bytes(name);
        if (bytes.empty())
            throw std::invalid_argument("unknown key name " + name);
        script_.add_key(bytes);
    }
}

std::vector<sim::LogEvent> BoundMachine::of_kind(sim::LogEvent::Kind kind) const {
    std::vector<sim::LogEvent> out;
    for (const auto &event : machine_.log())
        if (event.kind == kind)
            out.push_back(event);
    return out;
}

std::vector<sim::LogEvent> BoundMachine::port_writes() const {
    return of_kind(sim::LogEvent::Kind::PortWrite);
}
std::vector<sim::LogEvent> BoundMachine::port_reads() const {
    return of_kind(sim::LogEvent::Kind::PortRead);
}
std::vector<sim::LogEvent> BoundMachine::interrupts() const {
    return of_kind(sim::LogEvent::Kind::Interrupt);
}
std::vector<sim::LogEvent> BoundMachine::stray_writes() const {
    std::vector<sim::LogEvent> out = of_kind(sim::LogEvent::Kind::RamWrite);
    for (const sim::LogEvent &event : of_kind(sim::LogEvent::Kind::OpenBusWrite))
        out.push_back(event);
    return out;
}

} // namespace testing_support
