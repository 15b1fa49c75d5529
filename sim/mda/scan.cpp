// The MDA on its monochrome monitor: 9-dot characters from the character
// generator, each attribute byte decoded to one of three levels (off, normal,
// bright), underline and blink.
//
// Attribute decoding: foreground 0 with background 7 is reverse video (black
// on normal); any other foreground 0 is invisible; every other attribute is
// its foreground on black (the MDA shows no other backgrounds). Bit 3 makes
// the foreground bright; bit 7 blinks while mode control bit 5 is set and is
// otherwise ignored. The underline is the last line of the glyph (line 13 of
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

// The adapter makes the 9th dot: a copy of the 8th for the line-drawing
// codes C0h-DFh so their lines join, background for every other code.
bool ninth_dot(uint8_t code, uint8_t bits) {
    return code >= 0xC0 && code <= 0xDF && (bits & 1);
}

} // namespace

MonoTextCells mda_cells() {
    return {kMdaFrame, mda_font_rom(), kMdaGlyphRows};
}

void scan_mono_text(const MdaRegisters &regs, const uint8_t *memory, const MonoTextCells &cells,
                    uint64_t frame, IndexedFrame &out) {
    out.reset(cells.layout, kMonoOff);
    out.mode_control = regs.mode_control;
    if (!(regs.mode_control & mda_mode::kVideoEnable))
        return; // video disabled: the tube is dark
    CrtcFrame crtc = crtc_frame(regs.crtc);
    bool blink_enabled = (regs.mode_control & mda_mode::kBlink) != 0;
    bool text_off = blink_off_phase(frame, kTextBlinkFrames);
    bool cursor_off = blink_off_phase(frame, kCursorBlinkFrames);
    int underline_line = cells.glyph_rows - 1;
    const DotMasks &masks = dot_masks();
    int end_line = std::min(crtc.active_lines(), out.active_lines_shown());
    for (int line = 0; line < end_line; ++line) {
        ActiveLine dots = out.active_line(line);
        int row = line / crtc.lines_per_row;
        int ra = line % crtc.lines_per_row;
        for (int column = 0; column < crtc.chars_per_row; ++column) {
            int x0 = column * kCellDots;
            if (x0 >= dots.end)
                break;
            uint16_t ma = crtc.address(row, column);
            uint16_t offset = static_cast<uint16_t>((ma * 2) & (kMdaMemorySize - 1));
            uint8_t code = memory[offset];
            uint8_t attr = memory[offset + 1];
            CellLook look = decode_attribute(attr, blink_enabled, text_off);
            // Lines past the glyph's (14 and 15 of the MDA's 16) are blank.
            uint8_t bits = ra < cells.glyph_rows ? cells.font[code * cells.glyph_rows + ra] : 0;
            bool lit9 = ninth_dot(code, bits);
            if (look.underline && ra == underline_line) {
                bits = 0xFF;
                lit9 = true;
            }
            if (crtc.cursor_enabled && ma == crtc.cursor && crtc.cursor_line(ra) && !cursor_off) {
                bits = 0xFF;
                lit9 = true;
                if (look.fg == look.bg)
                    look.fg = look.bg == kMonoOff ? kMonoNormal : kMonoOff;
            }
            uint8_t cell[kCellDots];
            uint64_t eight = eight_dots(masks.of[bits], look.fg, look.bg);
            std::memcpy(cell, &eight, 8);
            cell[8] = lit9 ? look.fg : look.bg;
            if (x0 + kCellDots <= dots.end)
                std::memcpy(dots.dots + x0, cell, kCellDots);
            else
                std::copy_n(cell, std::min(kCellDots, dots.end - x0), dots.dots + x0);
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
