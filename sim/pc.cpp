// The buses and the clock. Reads of ports no adapter decodes give FFh, as
// the undriven data bus of a PC does; writes to them go nowhere. Addresses
// wrap at 1 MiB, as on a PC with the A20 line off.
#include "sim/pc.h"

namespace sim {

namespace {
uint32_t wrap(uint32_t linear) {
    return linear & (kMemorySize - 1);
}
} // namespace

std::vector<VideoAdapter *> Pc::adapters() const {
    std::vector<VideoAdapter *> out;
    if (cga)
        out.push_back(cga.get());
    if (ega_vga)
        out.push_back(ega_vga.get());
    if (mda)
        out.push_back(mda.get());
    return out;
}

const VideoAdapter &Pc::colour_adapter() const {
    return *adapters().front();
}

const VideoAdapter &Pc::main_adapter() const {
    if (mda && bda_byte(0x49) == 7)
        return *mda;
    return colour_adapter();
}

void Pc::spend(uint64_t ns) {
    now_ns_ += ns;
    for (VideoAdapter *adapter : adapters())
        adapter->advance_to(now_ns_);
}

uint8_t Pc::port_in(uint16_t port) {
    spend(kPortAccessNs);
    uint8_t value = 0xFF;
    bool answered = false;
    for (VideoAdapter *adapter : adapters())
        if (!answered)
            answered = adapter->port_in(port, value);
    if (!answered && has_plane_status_port && port == 0x37A)
        value = plane_status_value;

    LogEvent event{};
    event.kind = LogEvent::Kind::PortRead;
    event.port = port;
    event.value = value;
    event.interrupts_enabled = interrupt_flag;
    record(event);
    return value;
}

void Pc::port_out(uint16_t port, uint8_t value) {
    spend(kPortAccessNs);
    for (VideoAdapter *adapter : adapters())
        if (adapter->port_out(port, value))
            break;

    LogEvent event{};
    event.kind = LogEvent::Kind::PortWrite;
    event.port = port;
    event.value = value;
    event.interrupts_enabled = interrupt_flag;
    record(event);
}

uint8_t Pc::read_memory(uint32_t linear) const {
    linear = wrap(linear);
    uint8_t value = 0xFF;
    for (VideoAdapter *adapter : adapters())
        if (adapter->memory_read(linear, value))
            return value;
    return linear < kConventionalEnd ? ram_[linear] : 0xFF;
}

bool Pc::write_memory(uint32_t linear, uint8_t value) {
    linear = wrap(linear);
    for (VideoAdapter *adapter : adapters())
        if (adapter->memory_write(linear, value))
            return true;
    if (linear < kConventionalEnd)
        ram_[linear] = value;
    return false;
}

} // namespace sim
