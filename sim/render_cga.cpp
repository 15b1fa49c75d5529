// The CGA on an RGBI colour monitor. The picture is built the way the card
// builds it: the CRT controller walks memory addresses row by row, the mode
// control register decides how the fetched bytes become dots, and the colour
// select register supplies the border, background and palette.
//
// Behaviour where the card's documentation is silent:
// - Graphics with the high-resolution character clock (mode control bit 0)
//   but not 640x200 (for example 0Bh): the character clock runs at the
//   80-column rate, so each character lasts 8 dots and the shifter shows the
//   first 8 dots of its 16-bit word (4 pixels of the even byte) before it is
//   reloaded. The same holds for 640x200 with bit 0 set (8 of the 16 pixels).
// - Bit 4 (640x200) with bit 1 (graphics) clear: text as usual.
#include <algorithm>

#include "sim/render.h"
#include "sim/render_canvas.h"
#include "sim/render_crtc.h"

namespace sim {

namespace {

enum class CgaKind { Text, Graphics320, Graphics640 };

struct CgaMode {
    CgaKind kind;
    int char_dots;  // dots per character clock
    bool video_on;  // bit 3
    bool blink;     // bit 5: attribute bit 7 blinks
    bool burst_off; // bit 2
};

CgaMode decode_mode(uint8_t mode_control) {
    CgaMode m;
    if (!(mode_control & 0x02))
        m.kind = CgaKind::Text;
    else
        m.kind = (mode_control & 0x10) ? CgaKind::Graphics640 : CgaKind::Graphics320;
    m.char_dots = (mode_control & 0x01) ? 8 : 16;
    m.video_on = (mode_control & 0x08) != 0;
    m.blink = (mode_control & 0x20) != 0;
    m.burst_off = (mode_control & 0x04) != 0;
    return m;
}

// Colour of a 320x200 pixel value 0..3.
Rgb pixel_320(int value, uint8_t colour_select, bool burst_off) {
    if (value == 0)
        return rgbi_colour(colour_select & 0x0F);
    static const int palettes[3][3] = {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}};
    int which = burst_off ? 2 : ((colour_select & 0x20) ? 1 : 0);
    int intensity = (colour_select & 0x10) ? 8 : 0;
    return rgbi_colour(palettes[which][value - 1] + intensity);
}

class CgaScan {
  public:
    CgaScan(const CgaState &cga, uint64_t frame)
        : cga_(cga), mode_(decode_mode(cga.mode_control)), crtc_(crtc_frame(cga.crtc)),
          frame_(frame) {}

    Picture draw() {
        Canvas canvas(kColourWidth, kColourHeight, kColourBorderDots, 2 * kColourBorderLines, 2);
        canvas.fill(border());
        int active_lines = crtc_.rows * crtc_.lines_per_row;
        int end_line = std::min(active_lines, canvas.end_line());
        for (int line = 0; line < end_line; ++line)
            draw_line(canvas, line / crtc_.lines_per_row, line % crtc_.lines_per_row, line);
        return canvas.take();
    }

  private:
    Rgb border() const {
        if (mode_.kind == CgaKind::Graphics640)
            return rgbi_colour(0);
        return rgbi_colour(cga_.colour_select & 0x0F);
    }

    // Video memory as the display side fetches it: all zero while video is
    // disabled.
    uint8_t fetch(int plane, uint16_t offset) const {
        return mode_.video_on ? cga_.planes[plane][offset & 0x3FFF] : 0;
    }

    void draw_line(Canvas &canvas, int row, int ra, int line) {
        for (int column = 0; column < crtc_.chars_per_row; ++column) {
            int x0 = column * mode_.char_dots;
            if (x0 >= canvas.end_dot())
                break;
            uint16_t ma = crtc_.address(row, column);
            if (mode_.kind == CgaKind::Text)
                draw_text_char(canvas, ma, ra, x0, line);
            else
                draw_graphics_char(canvas, ma, ra, x0, line);
        }
    }

    void draw_text_char(Canvas &canvas, uint16_t ma, int ra, int x0, int line) {
        uint16_t offset = static_cast<uint16_t>((ma & 0x1FFF) * 2);
        uint8_t code = fetch(0, offset);
        uint8_t attr = fetch(0, offset + 1);
        int fg = attr & 0x0F;
        int bg = attr >> 4;
        if (mode_.blink) {
            bg &= 0x07;
            if ((attr & 0x80) && blink_off(kTextBlinkFrames))
                fg = bg;
        }
        // The character ROM sees only the low three row-address bits.
        uint8_t bits = cga_font_rom()[code * kCgaGlyphRows + (ra & 7)];
        if (mode_.video_on && crtc_.cursor_enabled && ma == crtc_.cursor && crtc_.cursor_line(ra) &&
            !blink_off(kCursorBlinkFrames))
            bits = 0xFF;
        int dot_width = mode_.char_dots / 8;
        for (int i = 0; i < 8; ++i) {
            Rgb c = rgbi_colour((bits & (0x80 >> i)) ? fg : bg);
            for (int k = 0; k < dot_width; ++k)
                canvas.dot(x0 + i * dot_width + k, line, c);
        }
    }

    void draw_graphics_char(Canvas &canvas, uint16_t ma, int ra, int x0, int line) {
        // Graphics addressing: row address bit 0 picks the bank at 2000h.
        uint16_t offset = static_cast<uint16_t>(((ma & 0x0FFF) * 2) | ((ra & 1) << 13));
        if (mode_.kind == CgaKind::Graphics640) {
            for (int i = 0; i < mode_.char_dots; ++i) {
                uint16_t at = static_cast<uint16_t>(offset + i / 8);
                int bit = 0x80 >> (i % 8);
                canvas.dot(x0 + i, line, colour_640(at, bit));
            }
        } else {
            for (int i = 0; i < mode_.char_dots; ++i) {
                int pixel = i / 2;
                uint8_t byte = fetch(0, static_cast<uint16_t>(offset + pixel / 4));
                int value = (byte >> (6 - 2 * (pixel % 4))) & 3;
                canvas.dot(x0 + i, line, pixel_320(value, cga_.colour_select, mode_.burst_off));
            }
        }
    }

    Rgb colour_640(uint16_t at, int bit) const {
        uint8_t cs = cga_.colour_select & 0x0F;
        if (cga_.plane_mode_active()) {
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (fetch(plane, at) & bit)
                    colour |= 1 << plane;
            return rgbi_colour(colour & cs);
        }
        return rgbi_colour((fetch(0, at) & bit) ? cs : 0);
    }

    bool blink_off(uint64_t period) const { return (frame_ / period) & 1; }

    const CgaState &cga_;
    CgaMode mode_;
    CrtcFrame crtc_;
    uint64_t frame_;
};

} // namespace

Picture render_cga(const CgaState &cga, uint64_t frame) {
    return CgaScan(cga, frame).draw();
}

} // namespace sim
