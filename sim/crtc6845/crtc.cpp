#include "sim/crtc6845/crtc.h"

#include <algorithm>

namespace sim {

namespace {

// Bits each register holds; R16 and R17 (light pen) cannot be written.
constexpr uint8_t kWidthMask[kCrtcRegisterCount] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x1F, 0x7F, 0x7F, 0x03,
                                    0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF, 0x00, 0x00};

constexpr uint32_t kVerticalSyncLines = 16;

uint64_t chars_ns(uint64_t chars, uint64_t dot_hz, uint32_t dots_per_char) {
    return chars * dots_per_char * 1000000000ull / dot_hz;
}

} // namespace

void crtc_select(CrtController &crtc, uint8_t value) {
    crtc.index = value & 0x1F;
}

void crtc_write(CrtController &crtc, uint8_t value) {
    if (crtc.index < crtc.regs.size())
        crtc.regs[crtc.index] = value & kWidthMask[crtc.index];
}

uint8_t crtc_read(const CrtController &crtc) {
    if (crtc.index >= int(CrtcRegister::CursorH) && crtc.index < crtc.regs.size())
        return crtc.regs[crtc.index];
    return 0x00;
}

RasterTiming crtc_timing(const CrtController &crtc, uint64_t dot_hz, uint32_t dots_per_char) {
    using R = CrtcRegister;
    uint32_t row_lines = uint32_t(crtc[R::MaxScanLineAddress]) + 1;
    uint32_t total_rows = uint32_t(crtc[R::VerticalTotal]) + 1;
    uint64_t total_chars = uint64_t(crtc[R::HorizontalTotal]) + 1;

    RasterTiming t;
    t.line_ns = chars_ns(total_chars, dot_hz, dots_per_char);
    t.lines = total_rows * row_lines + crtc[R::VerticalTotalAdjust];
    t.active_lines = std::min<uint32_t>(crtc[R::VerticalDisplayed], total_rows) * row_lines;
    t.active_ns = chars_ns(std::min<uint64_t>(crtc[R::HorizontalDisplayed], total_chars), dot_hz,
                           dots_per_char);
    t.vsync_start = uint32_t(crtc[R::VerticalSyncPosition]) * row_lines;
    t.vsync_lines = kVerticalSyncLines;
    t.hsync_start_ns = chars_ns(crtc[R::HorizontalSyncPosition], dot_hz, dots_per_char);
    t.hsync_ns = chars_ns(crtc[R::SyncWidth] & 0x0F, dot_hz, dots_per_char);
    return t;
}

bool crtc_port_in(const CrtController &crtc, uint16_t base, uint16_t port, uint8_t &value) {
    if (port < base || port > base + 7)
        return false;
    value = (port & 1) ? crtc_read(crtc) : 0xFF;
    return true;
}

bool crtc_port_out(CrtController &crtc, uint16_t base, uint16_t port, uint8_t value) {
    if (port < base || port > base + 7)
        return false;
    if (port & 1)
        crtc_write(crtc, value);
    else
        crtc_select(crtc, value);
    return true;
}

} // namespace sim
