// Adapter states as the BIOS leaves them after a mode set, and helpers to
// read the monitor pictures in CRT coordinates, for the monitor-model tests.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>

#include "sim/render.h"

namespace render_test {

inline void program_crtc(sim::CrtController &crtc, const uint8_t (&r)[12]) {
    for (int i = 0; i < 12; ++i)
        crtc.regs[i] = r[i];
}

// Puts the cursor at an address no row reaches, out of the tests' way.
inline void park_cursor(sim::CrtController &crtc) {
    crtc.regs[14] = 0x3F;
    crtc.regs[15] = 0xFF;
}

constexpr uint8_t kCrtc40x25[12] = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06,
                                    0x19, 0x1C, 0x02, 0x07, 0x06, 0x07};
constexpr uint8_t kCrtc80x25[12] = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06,
                                    0x19, 0x1C, 0x02, 0x07, 0x06, 0x07};
constexpr uint8_t kCrtcGraphics[12] = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06,
                                       0x64, 0x70, 0x02, 0x01, 0x06, 0x07};
constexpr uint8_t kCrtcMda[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                  0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

// A CGA in BIOS mode 0-6: mode control, colour select and CRT controller.
inline sim::CgaState cga_in_mode(int mode) {
    static const uint8_t mode_control[7] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E};
    sim::CgaState cga;
    cga.mode_control = mode_control[mode];
    cga.colour_select = mode == 6 ? 0x3F : 0x30;
    program_crtc(cga.crtc, mode <= 1 ? kCrtc40x25 : mode <= 3 ? kCrtc80x25 : kCrtcGraphics);
    park_cursor(cga.crtc);
    return cga;
}

inline sim::MdaState mda_in_mode_7() {
    sim::MdaState mda;
    mda.mode_control = 0x29;
    program_crtc(mda.crtc, kCrtcMda);
    park_cursor(mda.crtc);
    return mda;
}

// Text cell (column, row) of an 80- or 40-column screen at start address 0.
inline void put_cell(sim::CgaState &cga, int columns, int column, int row, uint8_t code,
                     uint8_t attr) {
    size_t at = static_cast<size_t>(row * columns + column) * 2;
    cga.planes[0][at] = code;
    cga.planes[0][at + 1] = attr;
}

inline void put_cell(sim::MdaState &mda, int column, int row, uint8_t code, uint8_t attr) {
    size_t at = static_cast<size_t>(row * 80 + column) * 2;
    mda.memory[at] = code;
    mda.memory[at + 1] = attr;
}

// Dot x of scan line `line` of a colour monitor's active area (negative
// values reach into the border). Both picture rows of the doubled scan
// line must agree.
inline sim::Rgb colour_dot(const sim::Picture &p, int x, int line) {
    int px = sim::kColourBorderDots + x;
    int py = 2 * (sim::kColourBorderLines + line);
    sim::Rgb a = sim::pixel_at(p, px, py);
    EXPECT_EQ(a, sim::pixel_at(p, px, py + 1)) << "scan line " << line << " not doubled";
    return a;
}

inline sim::Rgb mda_dot(const sim::Picture &p, int x, int line) {
    return sim::pixel_at(p, sim::kMdaBorderDots + x, sim::kMdaBorderLines + line);
}

// First glyph below `limit` with its rightmost dot set in some row (used to
// check a 9th column without depending on the font's drawing).
inline int glyph_with_right_dot(int first, int limit) {
    for (int code = first; code < limit; ++code)
        for (int row = 0; row < sim::kMdaGlyphRows; ++row)
            if (sim::mda_font_rom()[code * sim::kMdaGlyphRows + row] & 1)
                return code;
    return -1;
}

} // namespace render_test

namespace sim {
inline void PrintTo(const Rgb &c, std::ostream *os) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    *os << buf;
}
} // namespace sim
