// The ports: the CRT controller and the input status register at 3D4h/3D5h
// and 3DAh, or 3B4h/3B5h and 3BAh when the miscellaneous output register
// selects monochrome addressing (the VGA's mode 7; the other pair is not
// decoded then); the attribute controller (3C0h, index and data in turn:
// reading the input status register sets it back to the index), the
// miscellaneous output register (3C2h), the sequencer (3C4h/3C5h), the
// graphics controller (3CEh/3CFh) and the VGA's DAC (3C7h-3C9h). The adapter
// has no 3D8h/3D9h registers, so writes there reach nothing.
//
// On the VGA every register reads back (the attribute controller's data at
// 3C1h, the miscellaneous output at 3CCh); the EGA's are write-only, and
// reads of them are not modelled (the bus stays open).
//
// The CRT controller: an index (00h-18h; writes to a higher index reach no
// register) and its data register. On the VGA every register reads back, and
// bit 7 of register 11h protects registers 00h-07h from writes but for the
// overflow register's line compare bit 8; the BIOS modes set it. The EGA's
// registers are write-only (reads are not modelled: the bus stays open).
//
// Memory: the window the graphics controller's memory map select opens
// (memory_map.h: B8000h in modes 0-6, B0000h in mode 7, A0000h in mode
// 13h). The bus gives the adapter all of A0000h-BFFFFh and both status
// ports; it declines what the window leaves out, which the bus then treats
// as open.
#include "sim/ega_vga/adapter.h"

#include "sim/bus/ports.h"
#include "sim/ega_vga/memory_map.h"
#include "sim/ega_vga/timings.h"
#include <algorithm>
#include <iterator>

namespace sim {

namespace {

// Input status register.
constexpr uint8_t kStatusDisplayInactive = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;

// The registers beside the CRT controller, 3C0h-3CFh.
constexpr uint16_t kFirstRegisterPort = port::kAttribute;

constexpr uint8_t kLastCrtcRegister = kEgaVgaCrtcRegisterCount - 1;
constexpr uint8_t kLastProtectedRegister = 0x07;

} // namespace

EgaVgaAdapter::EgaVgaAdapter(bool is_vga) {
    state_.is_vga = is_vga;
}

void EgaVgaAdapter::attach(Bus &bus) {
    bus.map_device(kEgaVgaMemoryBase, kEgaVgaMemoryBase + kEgaVgaMemorySize, this);
    bus.map_ports(port::kColourStatus, port::kColourStatus, this);
    bus.map_ports(port::kMonoStatus, port::kMonoStatus, this);
    bus.map_ports(port::kColourCrtc, port::kColourCrtc + 1, this);
    bus.map_ports(port::kMonoCrtc, port::kMonoCrtc + 1, this);
    bus.map_ports(kFirstRegisterPort, port::kLastRegister, this);
}

uint16_t EgaVgaAdapter::crtc_index_port() const {
    return (state_.misc_output & misc_output::kColourAddressing) ? port::kColourCrtc
                                                                 : port::kMonoCrtc;
}

uint16_t EgaVgaAdapter::status_port() const {
    return (state_.misc_output & misc_output::kColourAddressing) ? port::kColourStatus
                                                                 : port::kMonoStatus;
}

void EgaVgaAdapter::write_attribute(uint8_t value) {
    EgaVgaAttribute &ac = state_.attribute;
    if (!ac.expects_data) {
        ac.index =
            value & (attribute_index::kRegisterMask | attribute_index::kPaletteAddressSource);
    } else {
        int reg = ac.index & attribute_index::kRegisterMask;
        // The EGA stops at the horizontal pixel panning register.
        int count = state_.is_vga ? kAttributeRegisterCount : kAttributeRegisterCount - 1;
        if (reg < count)
            ac.regs[reg] = value;
    }
    ac.expects_data = !ac.expects_data;
}

void EgaVgaAdapter::write_dac_data(uint8_t value) {
    VgaDac &dac = state_.dac;
    dac.pending[dac.write_component] = value & 0x3F;
    if (++dac.write_component == 3) {
        std::copy(std::begin(dac.pending), std::end(dac.pending),
                  dac.colours[dac.write_index].begin());
        dac.write_component = 0;
        ++dac.write_index;
    }
}

uint8_t EgaVgaAdapter::read_dac_data() {
    VgaDac &dac = state_.dac;
    uint8_t value = dac.colours[dac.read_index][dac.read_component];
    if (++dac.read_component == 3) {
        dac.read_component = 0;
        ++dac.read_index;
    }
    return value;
}

bool EgaVgaAdapter::read_register_port(uint16_t port, uint8_t &value) {
    const EgaVgaState &s = state_;
    switch (port) {
    case port::kAttribute:
        value = s.attribute.index;
        return true;
    case port::kAttributeRead: {
        int reg = s.attribute.index & attribute_index::kRegisterMask;
        value = reg < kAttributeRegisterCount ? s.attribute.regs[reg] : 0;
        return true;
    }
    case port::kSequencer:
        value = s.sequencer.index;
        return true;
    case port::kSequencer + 1:
        value =
            s.sequencer.index < kSequencerRegisterCount ? s.sequencer.regs[s.sequencer.index] : 0;
        return true;
    case port::kGraphics:
        value = s.graphics.index;
        return true;
    case port::kGraphics + 1:
        value = s.graphics.index < kGraphicsRegisterCount ? s.graphics.regs[s.graphics.index] : 0;
        return true;
    case port::kMiscOutputRead:
        value = s.misc_output;
        return true;
    case port::kDacWriteIndex:
        value = s.dac.write_index;
        return true;
    case port::kDacData:
        value = read_dac_data();
        return true;
    default:
        return false;
    }
}

void EgaVgaAdapter::write_register_port(uint16_t port, uint8_t value) {
    EgaVgaState &s = state_;
    switch (port) {
    case port::kAttribute:
        write_attribute(value);
        break;
    case port::kMiscOutputWrite:
        s.misc_output = value;
        break;
    case port::kSequencer:
        s.sequencer.index = value & 0x07;
        break;
    case port::kSequencer + 1:
        if (s.sequencer.index < kSequencerRegisterCount)
            s.sequencer.regs[s.sequencer.index] = value;
        break;
    case port::kGraphics:
        s.graphics.index = value & 0x0F;
        break;
    case port::kGraphics + 1:
        if (s.graphics.index < kGraphicsRegisterCount)
            s.graphics.regs[s.graphics.index] = value;
        break;
    case port::kDacReadIndex:
        if (s.is_vga)
            s.dac.read_index = value, s.dac.read_component = 0;
        break;
    case port::kDacWriteIndex:
        if (s.is_vga)
            s.dac.write_index = value, s.dac.write_component = 0;
        break;
    case port::kDacData:
        if (s.is_vga)
            write_dac_data(value);
        break;
    default:
        break;
    }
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
    if (port >= kFirstRegisterPort && port <= port::kLastRegister)
        return state_.is_vga && read_register_port(port, value);
    if (port == crtc_index_port() || port == crtc_index_port() + 1) {
        if (!state_.is_vga)
            return false;
        const EgaVgaCrtc &crtc = state_.crtc;
        bool data = port & 1;
        value = !data ? crtc.index : crtc.index <= kLastCrtcRegister ? crtc.regs[crtc.index] : 0;
        return true;
    }
    if (port != status_port())
        return false;
    state_.attribute.expects_data = false;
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
    if (port >= kFirstRegisterPort && port <= port::kLastRegister)
        write_register_port(port, value);
    else if (port == crtc_index_port())
        state_.crtc.index = state_.is_vga ? value & 0x3F : value & 0x1F;
    else if (port == crtc_index_port() + 1)
        write_crtc_data(value);
}

bool EgaVgaAdapter::memory_read(uint32_t linear, uint8_t &value) const {
    if (!ega_vga_window(state_).contains(linear))
        return false;
    value = ega_vga_read(state_, linear);
    return true;
}

bool EgaVgaAdapter::memory_cpu_read(uint32_t linear, uint8_t &value) {
    if (!ega_vga_window(state_).contains(linear))
        return false;
    value = ega_vga_cpu_read(state_, linear);
    return true;
}

bool EgaVgaAdapter::memory_write(uint32_t linear, uint8_t value) {
    if (!ega_vga_window(state_).contains(linear))
        return false;
    ega_vga_write(state_, linear, value);
    return true;
}

// The EGA's display takes its line rate from the sync polarity the
// miscellaneous output register gives: negative vertical sync, 350 lines.
RasterTiming EgaVgaAdapter::timing() const {
    if (state_.is_vga)
        return kVga400LineTiming;
    return (state_.misc_output & misc_output::kNegativeVerticalSync) ? kEga350LineTiming
                                                                     : kEga200LineTiming;
}

} // namespace sim
