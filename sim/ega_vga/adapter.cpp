// Only the input status register is modelled among the many ports: 3DAh,
// or 3BAh in the VGA's monochrome mode 7. The adapter has no 3D8h/3D9h
// registers, so writes there reach nothing.
//
// Memory: in modes 0-6 the adapter decodes 32 KB at B8000h, in mode 7 the
// 32 KB at B0000h, in mode 13h the 64 KB at A0000h, as its memory map select
// does in those modes. The state's memory vector is indexed by linear address
// minus A0000h. The bus gives the adapter all of A0000h-BFFFFh and both
// status ports; it declines what its mode does not decode, which the bus
// then treats as open.
#include "sim/ega_vga/adapter.h"

namespace sim {

namespace {

// Input status register.
constexpr uint8_t kStatusDisplayInactive = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;
constexpr uint16_t kStatus = 0x3DA;
constexpr uint16_t kMonoStatus = 0x3BA;

// EGA with a colour monitor: 200-line modes at the CGA's 15.7 kHz, 60 Hz.
// VGA: every mode here is double-scanned to 400 lines at 31.5 kHz, 70 Hz.
RasterTiming ega_timing() {
    RasterTiming t;
    t.line_ns = 63695;
    t.lines = 262;
    t.active_lines = 200;
    t.active_ns = 44697;
    t.vsync_start = 225;
    t.vsync_lines = 4;
    return t;
}

RasterTiming vga_timing() {
    RasterTiming t;
    t.line_ns = 31778;
    t.lines = 449;
    t.active_lines = 400;
    t.active_ns = 25422;
    t.vsync_start = 412;
    t.vsync_lines = 2;
    return t;
}

} // namespace

EgaVgaAdapter::EgaVgaAdapter(bool is_vga) {
    state_.is_vga = is_vga;
}

uint32_t EgaVgaAdapter::window_start() const {
    return state_.mode == 0x13 ? 0xA0000 : state_.mode == 7 ? 0xB0000 : 0xB8000;
}
uint32_t EgaVgaAdapter::window_size() const {
    return state_.mode == 0x13 ? 0x10000 : 0x8000;
}

void EgaVgaAdapter::attach(Bus &bus) {
    bus.map_device(kEgaVgaMemoryBase, kEgaVgaMemoryBase + kEgaVgaMemorySize, this);
    bus.map_ports(kStatus, kStatus, this);
    bus.map_ports(kMonoStatus, kMonoStatus, this);
}

bool EgaVgaAdapter::port_read(uint16_t port, uint8_t &value) {
    if (port != (state_.mode == 7 ? kMonoStatus : kStatus))
        return false;
    RasterTiming t = timing();
    BeamPosition beam = this->beam();
    value = 0;
    if (!beam.in_display(t))
        value |= kStatusDisplayInactive;
    if (beam.in_vertical_sync(t))
        value |= kStatusVerticalRetrace;
    return true;
}

void EgaVgaAdapter::port_write(uint16_t, uint8_t) {}

bool EgaVgaAdapter::memory_read(uint32_t linear, uint8_t &value) const {
    if (!in_window(linear))
        return false;
    value = state_.memory[linear - kEgaVgaMemoryBase];
    return true;
}

bool EgaVgaAdapter::memory_write(uint32_t linear, uint8_t value) {
    if (!in_window(linear))
        return false;
    state_.memory[linear - kEgaVgaMemoryBase] = value;
    return true;
}

RasterTiming EgaVgaAdapter::timing() const {
    return state_.is_vga ? vga_timing() : ega_timing();
}

} // namespace sim
