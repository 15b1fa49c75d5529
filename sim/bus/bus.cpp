#include "sim/bus/bus.h"

#include <stdexcept>

namespace sim {

namespace {
uint32_t first_page(uint32_t start) {
    return start >> kPageBits;
}
uint32_t end_page(uint32_t end) {
    return (end + kPageSize - 1) >> kPageBits;
}
} // namespace

Bus::Bus() = default;

void Bus::map_ram(uint32_t start, uint32_t end, uint8_t *memory) {
    for (uint32_t p = first_page(start); p < end_page(end); ++p)
        pages_[p] = {memory + (p << kPageBits) - start, nullptr, true};
}

void Bus::map_direct(uint32_t start, uint32_t end, uint8_t *memory, uint32_t size) {
    for (uint32_t p = first_page(start); p < end_page(end); ++p)
        pages_[p] = {memory + (((p << kPageBits) - start) & (size - 1)), nullptr, false};
}

void Bus::map_device(uint32_t start, uint32_t end, BusDevice *device) {
    for (uint32_t p = first_page(start); p < end_page(end); ++p)
        pages_[p] = {nullptr, device, false};
}

uint8_t Bus::device_slot(BusDevice *device) {
    for (uint8_t slot = 1; slot < devices_.size(); ++slot) {
        if (devices_[slot] == device)
            return slot;
        if (!devices_[slot]) {
            devices_[slot] = device;
            return slot;
        }
    }
    throw std::logic_error("too many devices on the port bus");
}

void Bus::map_ports(uint16_t first, uint16_t last, BusDevice *device) {
    uint8_t slot = device_slot(device);
    for (uint32_t port = first; port <= last; ++port)
        port_owner_[port] = slot;
}

} // namespace sim
