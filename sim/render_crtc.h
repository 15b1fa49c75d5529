// The parts of the 6845 CRT controller's programming that decide what the
// monitor shows: how many characters and rows are displayed, how many scan
// lines a row has, where in memory the frame starts and where the cursor is.
#pragma once

#include <cstdint>

#include "sim/adapter_state.h"

namespace sim {

struct CrtcFrame {
    int chars_per_row = 0; // characters displayed per row
    int rows = 0;          // character rows displayed per frame
    int lines_per_row = 1; // scan lines per character row
    uint16_t start = 0;    // memory address of the first character
    uint16_t cursor = 0;   // memory address of the cursor character
    bool cursor_enabled = false;
    int cursor_start = 0, cursor_end = 0;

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

inline CrtcFrame crtc_frame(const CrtController &crtc) {
    const auto &r = crtc.regs;
    CrtcFrame f;
    // The controller stops displaying at the end of the line or frame even
    // when the displayed count is larger than the total.
    int total_chars = r[0] + 1;
    int total_rows = (r[4] & 0x7F) + 1;
    f.chars_per_row = r[1] < total_chars ? r[1] : total_chars;
    f.rows = (r[6] & 0x7F) < total_rows ? (r[6] & 0x7F) : total_rows;
    f.lines_per_row = (r[9] & 0x1F) + 1;
    f.start = static_cast<uint16_t>(((r[12] & 0x3F) << 8) | r[13]);
    f.cursor = static_cast<uint16_t>(((r[14] & 0x3F) << 8) | r[15]);
    // Bit 5 of R10 set takes the cursor off the screen (the BIOS's "no
    // cursor" shape 20h uses it).
    f.cursor_enabled = (r[10] & 0x20) == 0;
    f.cursor_start = r[10] & 0x1F;
    f.cursor_end = r[11] & 0x1F;
    return f;
}

} // namespace sim
