// Port decoding: 3B0h-3BBh. As on the CGA, the 6845 index register answers
// at every even port of 3B0h-3B7h and its data register at every odd one; the
// mode control register (3B8h) is write-only; undriven reads give FFh. The
// memory needs no decoding: the bus reaches it directly.
#include "sim/mda/adapter.h"

#include "sim/bus/ports.h"
#include "sim/crtc6845/crtc.h"

namespace sim {

namespace {

constexpr uint32_t kWindowStart = 0xB0000;
constexpr uint32_t kWindowEnd = 0xB8000; // 4 KB, seen eight times
constexpr uint64_t kDotHz = 16257000;    // 9-dot characters, 720 dots a line, about 50 Hz

// Status register (3BAh).
constexpr uint8_t kStatusHorizontalDrive = 0x01;
constexpr uint8_t kStatusVideo = 0x08;
constexpr uint8_t kStatusUndriven = 0xF0;

} // namespace

void MdaAdapter::attach(Bus &bus) {
    bus.map_direct(kWindowStart, kWindowEnd, state_.memory.data(), kMdaMemorySize);
    bus.map_ports(port::kMonoFirst, port::kMonoLast, this);
}

bool MdaAdapter::port_read(uint16_t port, uint8_t &value) {
    if (crtc_port_in(state_.crtc, port::kMonoFirst, port, value))
        return true;
    value = port == port::kMonoStatus ? status() : 0xFF;
    return true;
}

void MdaAdapter::port_write(uint16_t port, uint8_t value) {
    if (!crtc_port_out(state_.crtc, port::kMonoFirst, port, value) &&
        port == port::kMonoModeControl)
        state_.mode_control = value;
}

// Bit 0: horizontal drive (the horizontal sync pulse). Bit 3: the video
// signal; the model does not follow single dots and shows it set while the
// beam is inside the active area with video enabled. Bits 4-7 are not driven
// and read 1; they never change, which tells the MDA from later mono cards.
uint8_t MdaAdapter::status() const {
    RasterTiming t = timing();
    BeamPosition beam = this->beam();
    uint8_t value = kStatusUndriven;
    if (beam.in_horizontal_sync(t))
        value |= kStatusHorizontalDrive;
    if (beam.in_display(t) && (state_.mode_control & mda_mode::kVideoEnable))
        value |= kStatusVideo;
    return value;
}

bool MdaAdapter::memory_read(uint32_t linear, uint8_t &value) const {
    value = state_.memory[(linear - kWindowStart) & (kMdaMemorySize - 1)];
    return true;
}

bool MdaAdapter::memory_write(uint32_t linear, uint8_t value) {
    state_.memory[(linear - kWindowStart) & (kMdaMemorySize - 1)] = value;
    return true;
}

RasterTiming MdaAdapter::timing() const {
    return crtc_timing(state_.crtc, kDotHz, 9);
}

} // namespace sim
