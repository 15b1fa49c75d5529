// The MDA on its monochrome monitor: 9-dot characters from the character
// generator, each attribute byte decoded to one of three levels (off, normal,
// bright), underline and blink.
//
// Attribute decoding: foreground 0 with background 7 is reverse video (black
// on normal); any other foreground 0 is invisible; every other attribute is
// its foreground on black (the MDA shows no other backgrounds). Bit 3 makes
// the foreground bright; bit 7 blinks while mode control bit 5 is set and is
// otherwise ignored. The adapter makes the 9th dot: a copy of the 8th for
// the line-drawing codes C0h-DFh so their lines join, background for every
// other code. The underline is the last line of the glyph (line 13 of
// the MDA's 14).
#include "sim/mda/scan.h"

#include <algorithm>
#include <cstring>

#include "sim/crtc6845/frame_view.h"
#include "sim/monitor/character_rom.h"

namespace sim {

namespace {

constexpr int kCellDots = 9;

struct CellLook {
    uint8_t fg = kMonoOff, bg = kMonoOff;
    bool underline = false;
};

CellLook decode_attribute(uint8_t attr, bool blink_enabled, bool blink_off_phase) {
    CellLook look;
    int fg = attr & 0x07;
    int bg = (attr >> 4) & 0x07;
    if (fg == 0) {
        if (bg != 7)
            return look;       // invisible
        look.bg = kMonoNormal; // reverse video
    } else {
        look.fg = (attr & 0x08) ? kMonoBright : kMonoNormal;
        look.underline = fg == 1;
    }
    if (blink_enabled && (attr & 0x80) && blink_off_phase) {
        look.fg = look.bg;
        look.underline = false;
    }
    return look;
}

} // namespace

MonoTextCells mda_cells() {
    return {kMdaFrame, mda_font_rom(), kMdaGlyphRows};
}

// What one cell of a character row shows on every scan line of the row.
struct RowCell {
    const uint8_t *glyph;
    CellLook look;
    bool joins;  // a line-drawing code: the 9th dot copies the 8th
    bool cursor; // the cursor is here and in its visible phase
};

void scan_mono_text(const MdaRegisters &regs, const uint8_t *memory, const MonoTextCells &cells,
                    uint64_t frame, IndexedFrame &out) {
    out.reset(cells.layout, kMonoOff);
    out.mode_control = regs.mode_control;
    if (!(regs.mode_control & mda_mode::kVideoEnable))
        return; // video disabled: the tube is dark
    CrtcFrame crtc = crtc_frame(regs.crtc);
    bool blink_enabled = (regs.mode_control & mda_mode::kBlink) != 0;
    bool text_off = blink_off_phase(frame, kTextBlinkFrames);
    bool cursor_visible = crtc.cursor_enabled && !blink_off_phase(frame, kCursorBlinkFrames);
    int underline_line = cells.glyph_rows - 1;
    const DotMasks &masks = dot_masks();
    int end_line = std::min(crtc.active_lines(), out.active_lines_shown());
    int end_dot = out.width - out.origin_x;
    int columns = std::min(crtc.chars_per_row, (end_dot + kCellDots - 1) / kCellDots);
    RowCell row_cells[256];
    for (int row = 0; row * crtc.lines_per_row < end_line; ++row) {
        for (int column = 0; column < columns; ++column) {
            uint16_t ma = crtc.address(row, column);
            uint16_t offset = static_cast<uint16_t>((ma * 2) & (kMdaMemorySize - 1));
            uint8_t code = memory[offset];
            RowCell &cell = row_cells[column];
            cell.glyph = cells.font + code * cells.glyph_rows;
            cell.look = decode_attribute(memory[offset + 1], blink_enabled, text_off);
            cell.joins = code >= 0xC0 && code <= 0xDF;
            cell.cursor = cursor_visible && ma == crtc.cursor;
        }
        for (int ra = 0; ra < crtc.lines_per_row; ++ra) {
            int line = row * crtc.lines_per_row + ra;
            if (line >= end_line)
                break;
            ActiveLine dots = out.active_line(line);
            // Lines past the glyph's (14 and 15 of the MDA's 16) are blank.
            bool past_glyph = ra >= cells.glyph_rows;
            bool cursor_line = crtc.cursor_line(ra);
            for (int column = 0; column < columns; ++column) {
                const RowCell &cell = row_cells[column];
                uint8_t bits = past_glyph ? 0 : cell.glyph[ra];
                bool lit9 = cell.joins && (bits & 1);
                uint8_t fg = cell.look.fg;
                if (cell.look.underline && ra == underline_line) {
                    bits = 0xFF;
                    lit9 = true;
                }
                if (cell.cursor && cursor_line) {
                    bits = 0xFF;
                    lit9 = true;
                    if (fg == cell.look.bg) // the cursor shows on any attribute
                        fg = cell.look.bg == kMonoOff ? kMonoNormal : kMonoOff;
                }
                uint64_t eight = eight_dots(masks.of[bits], fg, cell.look.bg);
                uint8_t ninth = lit9 ? fg : cell.look.bg;
                int x0 = column * kCellDots;
                if (x0 + kCellDots <= dots.end) {
                    std::memcpy(dots.dots + x0, &eight, 8);
                    dots.dots[x0 + 8] = ninth;
                } else { // cut at the tube's edge
                    uint8_t dots9[kCellDots];
                    std::memcpy(dots9, &eight, 8);
                    dots9[8] = ninth;
                    std::copy_n(dots9, dots.end - x0, dots.dots + x0);
                }
            }
        }
    }
}

void scan_mda(const MdaState &mda, uint64_t frame, IndexedFrame &out) {
    scan_mono_text(mda, mda.memory.data(), mda_cells(), frame, out);
}

IndexedFrame scan_mda(const MdaState &mda, uint64_t frame) {
    IndexedFrame out;
    scan_mda(mda, frame, out);
    return out;
}

} // namespace sim
