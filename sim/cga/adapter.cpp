// Port decoding: the card answers 3D0h-3DFh. The 6845 index register is at
// every even port of 3D0h-3D7h and its data register at every odd one, as the
// card leaves address bits 1 and 2 undecoded there. The mode control and
// colour select registers are write-only; reading them, the index register
// or any other undriven port gives FFh.
//
// Plane hardware: while the mode control register holds both the graphics
// and the 640x200 bit, processor writes to B800h go to every plane whose bit
// is set in the write mask (3DDh) and reads come from the plane chosen by
// 3DEh. Outside that combination the card acts as a plain CGA: writes reach
// all four planes alike, and reads and the picture come from plane 0.
#include "sim/cga/adapter.h"

#include "sim/bus/ports.h"
#include "sim/crtc6845/crtc.h"

namespace sim {

namespace {

constexpr uint32_t kWindowStart = 0xB8000;
constexpr uint32_t kWindowEnd = 0xC0000; // 16 KB, seen twice
constexpr uint64_t kDotHz = 14318180;    // the 14.318 MHz crystal: 640 dots a line

// Status register (3DAh).
constexpr uint8_t kStatusDisplayInactive = 0x01;
constexpr uint8_t kStatusVerticalSync = 0x08;
constexpr uint8_t kStatusUndriven = 0xF0;

uint16_t window_offset(uint32_t linear) {
    return uint16_t((linear - kWindowStart) & (kCgaMemorySize - 1));
}

} // namespace

CgaAdapter::CgaAdapter(bool with_planes) {
    state_.has_planes = with_planes;
}

// The memory is plain on a plain CGA; the plane hardware decodes every
// access. Ports: 3D0h-3DFh, and 37Ah with the plane hardware.
void CgaAdapter::attach(Bus &bus) {
    if (state_.has_planes) {
        bus.map_device(kWindowStart, kWindowEnd, this);
        bus.map_ports(port::kPlaneStatus, port::kPlaneStatus, this);
    } else {
        bus.map_direct(kWindowStart, kWindowEnd, state_.planes[0].data(), kCgaMemorySize);
    }
    bus.map_ports(port::kColourFirst, port::kColourLast, this);
}

bool CgaAdapter::port_read(uint16_t port, uint8_t &value) {
    if (port == port::kPlaneStatus) {
        value = state_.plane_status_port;
        return true;
    }
    if (crtc_port_in(state_.crtc, port::kColourFirst, port, value))
        return true;
    if (port == port::kColourStatus)
        value = status();
    else
        value = 0xFF;
    return true;
}

void CgaAdapter::port_write(uint16_t port, uint8_t value) {
    if (crtc_port_out(state_.crtc, port::kColourFirst, port, value))
        return;
    if (port == port::kColourModeControl)
        write_mode_control(value);
    else if (port == port::kColourSelect)
        state_.colour_select = value;
    else if (port == port::kPlaneWriteMask && state_.has_planes)
        state_.plane_write_mask = value & 0x0F;
    else if (port == port::kPlaneReadSelect && state_.has_planes)
        state_.plane_read_select = value & 0x03;
    // 37Ah is read-only; 3DBh and 3DCh work the light pen latch, which no
    // pen ever sets here.
}

void CgaAdapter::write_mode_control(uint8_t value) {
    bool was_planar = state_.plane_mode_active();
    state_.mode_control = value;
    if (!was_planar && state_.plane_mode_active()) {
        state_.plane_write_mask = 0x0F;
        state_.plane_read_select = 0;
    }
}

// Bit 0: display enable inactive (blanking, memory free to reach without
// snow). Bit 3: vertical sync. No light pen is fitted, so bits 1 and 2 read 0;
// bits 4-7 are not driven and read 1.
uint8_t CgaAdapter::status() const {
    RasterTiming t = timing();
    BeamPosition beam = this->beam();
    uint8_t value = kStatusUndriven;
    if (!beam.in_display(t))
        value |= kStatusDisplayInactive;
    if (beam.in_vertical_sync(t))
        value |= kStatusVerticalSync;
    return value;
}

bool CgaAdapter::memory_read(uint32_t linear, uint8_t &value) const {
    int plane = state_.plane_mode_active() ? state_.plane_read_select : 0;
    value = state_.planes[plane][window_offset(linear)];
    return true;
}

bool CgaAdapter::memory_write(uint32_t linear, uint8_t value) {
    uint16_t offset = window_offset(linear);
    if (!state_.has_planes) {
        state_.planes[0][offset] = value;
        return true;
    }
    uint8_t mask = state_.plane_mode_active() ? state_.plane_write_mask : 0x0F;
    for (int plane = 0; plane < 4; ++plane)
        if (mask & (1 << plane))
            state_.planes[plane][offset] = value;
    return true;
}

// The character clock is 8 dots in 80-column text (mode control bit 0) and 16
// dots otherwise, graphics included.
RasterTiming CgaAdapter::timing() const {
    uint32_t dots = (state_.mode_control & cga_mode::kHighResText) ? 8 : 16;
    return crtc_timing(state_.crtc, kDotHz, dots);
}

} // namespace sim
