// The parts of the 6845's programming that decide what the monitor shows:
// how many characters and rows are displayed, how many scan lines a row has,
// where in memory the frame starts and where the cursor is.
#pragma once

#include <cstdint>

#include "sim/crtc6845/crtc.h"

namespace sim {

struct CrtcFrame {
    int chars_per_row = 0; // characters displayed per row
    int rows = 0;          // character rows displayed per frame
    int lines_per_row = 1; // scan lines per character row
    uint16_t start = 0;    // memory address of the first character
    uint16_t cursor = 0;   // memory address of the cursor character
    bool cursor_enabled = false;
    int cursor_start = 0, cursor_end = 0;

    int active_lines() const { return rows * lines_per_row; }
    // Memory address of character `column` of character row `row`.
    uint16_t address(int row, int column) const {
        return static_cast<uint16_t>((start + row * chars_per_row + column) & 0x3FFF);
    }
    // Whether scan line `ra` of a row is a cursor line. A start line after
    // the end line gives a cursor split over the top and bottom of the cell.
    bool cursor_line(int ra) const {
        if (cursor_start <= cursor_end)
            return ra >= cursor_start && ra <= cursor_end;
        return ra >= cursor_start || ra <= cursor_end;
    }
};

// Bit 5 of the cursor start register takes the cursor off the screen (the
// BIOS's "no cursor" shape 20h uses it).
constexpr uint8_t kCursorOff = 0x20;

inline CrtcFrame crtc_frame(const CrtController &crtc) {
    using R = CrtcRegister;
    CrtcFrame f;
    // The controller stops displaying at the end of the line or frame even
    // when the displayed count is larger than the total.
    int total_chars = crtc[R::HorizontalTotal] + 1;
    int total_rows = (crtc[R::VerticalTotal] & 0x7F) + 1;
    int displayed_rows = crtc[R::VerticalDisplayed] & 0x7F;
    f.chars_per_row =
        crtc[R::HorizontalDisplayed] < total_chars ? crtc[R::HorizontalDisplayed] : total_chars;
    f.rows = displayed_rows < total_rows ? displayed_rows : total_rows;
    f.lines_per_row = (crtc[R::MaxScanLineAddress] & 0x1F) + 1;
    f.start =
        static_cast<uint16_t>(((crtc[R::StartAddressH] & 0x3F) << 8) | crtc[R::StartAddressL]);
    f.cursor = static_cast<uint16_t>(((crtc[R::CursorH] & 0x3F) << 8) | crtc[R::CursorL]);
    f.cursor_enabled = (crtc[R::CursorStart] & kCursorOff) == 0;
    f.cursor_start = crtc[R::CursorStart] & 0x1F;
    f.cursor_end = crtc[R::CursorEnd] & 0x1F;
    return f;
}

} // namespace sim

namespace sim {

// Blink phases: the 6845 blinks the cursor every 8 frames; the cards blink
// text every 16. Both start in the visible phase at frame 0.
constexpr uint64_t kTextBlinkFrames = 16;
constexpr uint64_t kCursorBlinkFrames = 8;

inline bool blink_off_phase(uint64_t frame, uint64_t period) {
    return (frame / period) & 1;
}

} // namespace sim
