// Port decoding: 3B0h-3BBh. As on the CGA, the 6845 index register answers
// at every even port of 3B0h-3B7h and its data register at every odd one; the
// mode control register (3B8h) is write-only; undriven reads give FFh.
#include "sim/mda_adapter.h"

#include "sim/crtc_6845.h"

namespace sim {

namespace {

constexpr uint32_t kWindowStart = 0xB0000;
constexpr uint32_t kWindowEnd = 0xB8000; // 4 KB, seen eight times
constexpr uint64_t kDotHz = 16257000;    // 9-dot characters, 720 dots a line, about 50 Hz

constexpr uint16_t kModeControl = 0x3B8;
constexpr uint16_t kStatus = 0x3BA;

bool in_window(uint32_t linear) {
    return linear >= kWindowStart && linear < kWindowEnd;
}
uint16_t window_offset(uint32_t linear) {
    return uint16_t((linear - kWindowStart) & 0x0FFF);
}

} // namespace

bool MdaAdapter::port_in(uint16_t port, uint8_t &value) {
    if (port < 0x3B0 || port > 0x3BB)
        return false;
    if (crtc_port_in(state_.crtc, 0x3B0, port, value))
        return true;
    if (port == kStatus)
        value = status();
    else
        value = 0xFF;
    return true;
}

bool MdaAdapter::port_out(uint16_t port, uint8_t value) {
    if (port < 0x3B0 || port > 0x3BB)
        return false;
    if (!crtc_port_out(state_.crtc, 0x3B0, port, value) && port == kModeControl)
        state_.mode_control = value;
    return true;
}

// Bit 0: horizontal drive (the horizontal sync pulse). Bit 3: the video
// signal; the model does not follow single dots and shows it set while the
// beam is inside the active area with video enabled. Bits 4-7 are not driven
// and read 1; they never change, which tells the MDA from later mono cards.
uint8_t MdaAdapter::status() const {
    RasterTiming t = timing();
    BeamPosition beam = this->beam();
    uint8_t value = 0xF0;
    if (beam.in_horizontal_sync(t))
        value |= 0x01;
    if (beam.in_display(t) && (state_.mode_control & 0x08))
        value |= 0x08;
    return value;
}

bool MdaAdapter::memory_read(uint32_t linear, uint8_t &value) const {
    if (!in_window(linear))
        return false;
    value = state_.memory[window_offset(linear)];
    return true;
}

bool MdaAdapter::memory_write(uint32_t linear, uint8_t value) {
    if (!in_window(linear))
        return false;
    state_.memory[window_offset(linear)] = value;
    return true;
}

RasterTiming MdaAdapter::timing() const {
    return crtc_timing(state_.crtc, kDotHz, 9);
}

} // namespace sim
