// Adapter states as the BIOS leaves them after a mode set, and helpers to
// read the scans' indexed frames (and the monitors' pictures) in CRT
// coordinates, for the monitor-model tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>

#include "sim/bios/mode_tables.h"
#include "sim/cga/scan.h"
#include "sim/ega_vga/scan.h"
#include "sim/mda/scan.h"
#include "sim/monitor/monitor.h"
#include "sim/video/character_rom.h"

namespace render_test {

// Puts the cursor at an address no row reaches, out of the tests' way.
inline void park_cursor(sim::CrtController &crtc) {
    crtc[sim::CrtcRegister::CursorH] = 0x3F;
    crtc[sim::CrtcRegister::CursorL] = 0xFF;
}

// A CGA in BIOS mode 0-6: mode control, colour select and CRT controller.
inline sim::CgaState cga_in_mode(int mode) {
    sim::CgaState cga;
    static_cast<sim::CgaRegisters &>(cga) = sim::cga_registers_for_mode(mode);
    park_cursor(cga.crtc);
    return cga;
}

inline sim::MdaState mda_in_mode_7() {
    sim::MdaState mda;
    static_cast<sim::MdaRegisters &>(mda) = sim::mda_registers_for_mode_7();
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

// Dot x of scan line `line` of the active area (negative values reach into
// the border): its palette index.
inline int colour_dot(const sim::IndexedFrame &f, int x, int line) {
    return f.active_dot(x, line);
}
inline int mda_dot(const sim::IndexedFrame &f, int x, int line) {
    return f.active_dot(x, line);
}

// The colour the monitor shows for that dot, through the frame's palette
// (a VGA frame's own DAC included).
inline sim::Rgb shown_colour(const sim::IndexedFrame &f, int x, int line) {
    int index = f.active_dot(x, line);
    if (f.palette == sim::PaletteKind::Dac)
        return sim::dac_table(f.dac)[index];
    return sim::palette_colour(f.palette, index);
}

// The same dot of a colour monitor's picture. Both picture rows of the
// doubled scan line must agree.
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
