// Of the many ports the CRT controller and the input status register are
// modelled: 3D4h/3D5h and 3DAh, or 3B4h/3B5h and 3BAh in the VGA's
// monochrome mode 7 (the other pair is not decoded then). The adapter has no
// 3D8h/3D9h registers, so writes there reach nothing.
//
// The CRT controller: an index (00h-18h; writes to a higher index reach no
// register) and its data register. On the VGA every register reads back, and
// bit 7 of register 11h protects registers 00h-07h from writes but for the
// overflow register's line compare bit 8; the BIOS modes set it. The EGA's
// registers are write-only (reads are not modelled: the bus stays open).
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
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kMonoCrtcIndex = 0x3B4;

constexpr uint8_t kLastCrtcRegister = kEgaVgaCrtcRegisterCount - 1;
constexpr uint8_t kLastProtectedRegister = 0x07;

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
    bus.map_ports(kCrtcIndex, kCrtcIndex + 1, this);
    bus.map_ports(kMonoCrtcIndex, kMonoCrtcIndex + 1, this);
}

uint16_t EgaVgaAdapter::crtc_index_port() const {
    return state_.mode == 7 ? kMonoCrtcIndex : kCrtcIndex;
}

void EgaVgaAdapter::write_crtc_data(uint8_t value) {
    EgaVgaCrtc &crtc = state_.crtc;
    if (crtc.index > kLastCrtcRegister)
        return;
    bool is_protected = state_.is_vga &&
                        (crtc[EgaVgaCrtcRegister::VerticalRetraceEnd] & kVgaProtectRegisters) &&
                        crtc.index <= kLastProtectedRegister;
    if (!is_protected) {
        crtc.regs[crtc.index] = value;
    } else if (crtc.index == uint8_t(EgaVgaCrtcRegister::Overflow)) {
        constexpr uint8_t open = ega_vga_overflow::kLineCompare8;
        uint8_t &overflow = crtc[EgaVgaCrtcRegister::Overflow];
        overflow = uint8_t((overflow & ~open) | (value & open));
    }
}

bool EgaVgaAdapter::port_read(uint16_t port, uint8_t &value) {
    if (port == crtc_index_port() || port == crtc_index_port() + 1) {
        if (!state_.is_vga)
            return false;
        const EgaVgaCrtc &crtc = state_.crtc;
        bool data = port & 1;
        value = !data ? crtc.index : crtc.index <= kLastCrtcRegister ? crtc.regs[crtc.index] : 0;
        return true;
    }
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

void EgaVgaAdapter::port_write(uint16_t port, uint8_t value) {
    if (port == crtc_index_port())
        state_.crtc.index = state_.is_vga ? value & 0x3F : value & 0x1F;
    else if (port == crtc_index_port() + 1)
        write_crtc_data(value);
}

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
