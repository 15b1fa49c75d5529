// The MDA on its monochrome monitor: 9-dot characters from the 14-line
// character generator, each attribute byte decoded to one of three levels
// (off, normal, bright), underline and blink.
//
// Attribute decoding: foreground 0 with background 7 is reverse video (black
// on normal); any other foreground 0 is invisible; every other attribute is
// its foreground on black (the MDA shows no other backgrounds). Bit 3 makes
// the foreground bright; bit 7 blinks while mode control bit 5 is set and is
// otherwise ignored.
#include <algorithm>

#include "sim/render.h"
#include "sim/render_canvas.h"
#include "sim/render_crtc.h"

namespace sim {

namespace {

constexpr int kCellDots = 9;
constexpr int kUnderlineLine = 13;

struct CellLook {
    Rgb fg, bg;
    bool underline = false;
};

CellLook decode_attribute(uint8_t attr, bool blink_enabled, bool blink_off_phase) {
    CellLook look{kMdaBlack, kMdaBlack, false};
    int fg = attr & 0x07;
    int bg = (attr >> 4) & 0x07;
    if (fg == 0) {
        if (bg != 7)
            return look;      // invisible
        look.bg = kMdaNormal; // reverse video
    } else {
        look.fg = (attr & 0x08) ? kMdaBright : kMdaNormal;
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

Picture render_mda(const MdaState &mda, uint64_t frame) {
    Canvas canvas(kMdaWidth, kMdaHeight, kMdaBorderDots, kMdaBorderLines, 1);
    if (!(mda.mode_control & 0x08))
        return canvas.take(); // video disabled: the tube is dark
    CrtcFrame crtc = crtc_frame(mda.crtc);
    bool blink_enabled = (mda.mode_control & 0x20) != 0;
    bool text_off = (frame / kTextBlinkFrames) & 1;
    bool cursor_off = (frame / kCursorBlinkFrames) & 1;
    int end_line = std::min(crtc.rows * crtc.lines_per_row, canvas.end_line());
    for (int line = 0; line < end_line; ++line) {
        int row = line / crtc.lines_per_row;
        int ra = line % crtc.lines_per_row;
        for (int column = 0; column < crtc.chars_per_row; ++column) {
            int x0 = column * kCellDots;
            if (x0 >= canvas.end_dot())
                break;
            uint16_t ma = crtc.address(row, column);
            uint16_t offset = static_cast<uint16_t>((ma * 2) & 0x0FFF);
            uint8_t code = mda.memory[offset];
            uint8_t attr = mda.memory[offset + 1];
            CellLook look = decode_attribute(attr, blink_enabled, text_off);
            // The character generator has 16 lines a glyph; 14 and 15 are blank.
            uint8_t bits = ra < kMdaGlyphRows ? mda_font_rom()[code * kMdaGlyphRows + ra] : 0;
            bool lit9 = ninth_dot(code, bits);
            if (look.underline && ra == kUnderlineLine) {
                bits = 0xFF;
                lit9 = true;
            }
            if (crtc.cursor_enabled && ma == crtc.cursor && crtc.cursor_line(ra) && !cursor_off) {
                bits = 0xFF;
                lit9 = true;
                if (look.fg == look.bg)
                    look.fg = look.bg == kMdaBlack ? kMdaNormal : kMdaBlack;
            }
            for (int i = 0; i < 8; ++i)
                canvas.dot(x0 + i, line, (bits & (0x80 >> i)) ? look.fg : look.bg);
            canvas.dot(x0 + 8, line, lit9 ? look.fg : look.bg);
        }
    }
    return canvas.take();
}

} // namespace sim
