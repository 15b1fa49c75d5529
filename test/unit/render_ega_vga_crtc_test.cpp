// The EGA's and VGA's own CRT controller: what port writes to 3D4h/3D5h
// (3B4h/3B5h in mode 7) do to its registers, and the text frame the scan
// draws from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render_fixtures.h"
#include "sim/ega_vga/adapter.h"
#include "sim/machine.h"
#include "sim_test_helpers.h"

namespace {

using render_test::shown_colour;
using sim_tests::set_mode;

struct RegisterWrite {
    uint8_t index, value;
};

// The CGA values the 160x100 screen writes over mode 3.
const std::vector<RegisterWrite> kCga160x100 = {
    {0x01, 0x50}, {0x04, 0x7F}, {0x06, 0x64}, {0x07, 0x70}, {0x09, 0x01}};
// Clears the VGA's register protection (11h bit 7), keeping the rest of 11h.
const RegisterWrite kUnprotect = {0x11, 0x0E};

void write_crtc(sim::Machine &m, const std::vector<RegisterWrite> &writes, uint16_t base = 0x3D4) {
    for (const RegisterWrite &w : writes) {
        m.port_out(base, w.index);
        m.port_out(uint16_t(base + 1), w.value);
    }
}

uint8_t crtc_register(const sim::Machine &m, uint8_t index) {
    return sim::ega_vga_state(m.video_cards())->crtc.regs[index];
}

// ---------------------------------------------------------------- ports

TEST(VgaCrtcPorts, ProtectedRegistersKeepTheirValuesButForLineCompareBit8) {
    sim::Machine m(sim_tests::machine_options("vga"));
    set_mode(m, 3);
    write_crtc(m, {{0x04, 0x7F}, {0x06, 0x64}, {0x07, 0x00}, {0x09, 0x01}, {0x13, 0x50}});
    EXPECT_EQ(crtc_register(m, 0x04), 0x55);
    EXPECT_EQ(crtc_register(m, 0x06), 0xBF);
    EXPECT_EQ(crtc_register(m, 0x07), 0x0F); // 1Fh less the line compare bit
    EXPECT_EQ(crtc_register(m, 0x09), 0x01);
    EXPECT_EQ(crtc_register(m, 0x13), 0x50);
    // Every register reads back through the data port.
    m.port_out(0x3D4, 0x06);
    EXPECT_EQ(m.port_in(0x3D4), 0x06);
    EXPECT_EQ(m.port_in(0x3D5), 0xBF);
}

TEST(VgaCrtcPorts, ClearingTheProtectBitOpensRegisters0To7) {
    sim::Machine m(sim_tests::machine_options("vga"));
    set_mode(m, 3);
    write_crtc(m, {kUnprotect, {0x04, 0x7F}, {0x07, 0x70}});
    EXPECT_EQ(crtc_register(m, 0x04), 0x7F);
    EXPECT_EQ(crtc_register(m, 0x07), 0x70);
    // The next mode set loads the BIOS's values and protects them again.
    set_mode(m, 3);
    EXPECT_EQ(crtc_register(m, 0x04), 0x55);
    EXPECT_EQ(crtc_register(m, 0x11), 0x8E);
}

TEST(VgaCrtcPorts, Mode7DecodesThe3B4hPairOnly) {
    sim::Machine m(sim_tests::machine_options("vga"));
    set_mode(m, 7);
    write_crtc(m, {{0x0C, 0x12}}, 0x3D4);
    EXPECT_EQ(crtc_register(m, 0x0C), 0x00);
    write_crtc(m, {{0x0C, 0x12}}, 0x3B4);
    EXPECT_EQ(crtc_register(m, 0x0C), 0x12);
}

TEST(EgaCrtcPorts, NoProtectionAndIndexesPast18hReachNothing) {
    sim::Machine m(sim_tests::machine_options("ega"));
    set_mode(m, 3);
    sim::EgaVgaCrtcTable before = sim::ega_vga_state(m.video_cards())->crtc.regs;
    write_crtc(m, {{0x19, 0x55}, {0x1F, 0x55}});
    EXPECT_EQ(sim::ega_vga_state(m.video_cards())->crtc.regs, before);
    write_crtc(m, kCga160x100);
    EXPECT_EQ(crtc_register(m, 0x01), 0x50);
    EXPECT_EQ(crtc_register(m, 0x04), 0x7F);
    EXPECT_EQ(crtc_register(m, 0x06), 0x64);
    EXPECT_EQ(crtc_register(m, 0x07), 0x70);
    EXPECT_EQ(crtc_register(m, 0x09), 0x01);
}

// ---------------------------------------------------------------- geometry

// Every cell of the 32 KB text window a full block whose colour tells its
// memory row of 80 cells: 1 + row mod 15, never black.
int row_colour(int row) {
    return 1 + row % 15;
}
void fill_rows(sim::Machine &m) {
    for (int k = 0; k < 0x4000; ++k) {
        m.write_memory(0xB8000 + 2 * k, 0xDB);
        m.write_memory(0xB8000 + 2 * k + 1, uint8_t(row_colour(k / 80)));
    }
}

// What the frame must show, in the adapter's own scan lines: the VGA's
// 400, the EGA's 350 (its enhanced display's text mode).
struct GeometryCase {
    const char *name;
    const char *preset;
    std::vector<RegisterWrite> writes;
    int columns;          // cells of each line that show
    int lines_per_row;    // scan lines a memory row of 80 cells lasts
    int lines_shown;      // scan lines with text, the rest dark
    int first_row;        // memory row of the top line (start address / 80)
    int split_line = 400; // scan line from which the rows start at address 0
    int preset_row = 0;   // the first row's first scan line
};

void PrintTo(const GeometryCase &c, std::ostream *os) {
    *os << c.name;
}

class ReprogrammedText : public testing::TestWithParam<GeometryCase> {};

TEST_P(ReprogrammedText, ShowsTheGeometryTheRegistersDescribe) {
    const GeometryCase &c = GetParam();
    sim::Machine m(sim_tests::machine_options(c.preset));
    set_mode(m, 3);
    fill_rows(m);
    write_crtc(m, c.writes);
    sim::IndexedFrame f = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    const bool vga = std::string(c.preset) == "vga";
    const int frame_lines = vga ? 400 : 350, cell_dots = vga ? 9 : 8;
    for (int line = 0; line < frame_lines; ++line) {
        int row = line < c.split_line ? c.first_row + (line + c.preset_row) / c.lines_per_row
                                      : (line - c.split_line) / c.lines_per_row;
        sim::Rgb want = sim::rgbi_colour(line < c.lines_shown ? row_colour(row) : 0);
        ASSERT_EQ(shown_colour(f, 0, line), want) << "line " << line;
    }
    // The last cell's last dot on the tube and the dark one after it, on
    // the top line.
    int last = std::min(cell_dots * c.columns, 720) - 1;
    EXPECT_NE(shown_colour(f, last, 0), sim::rgbi_colour(0));
    EXPECT_EQ(shown_colour(f, cell_dots * c.columns, 0), sim::rgbi_colour(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReprogrammedText,
    testing::Values(
        // Unchanged registers: the mode set's 25 rows of 16 (VGA) or 14
        // (EGA) lines.
        GeometryCase{"vga_as_set", "vga", {}, 80, 16, 400, 0},
        GeometryCase{"ega_as_set", "ega", {}, 80, 14, 350, 0},
        // Protected: only two-scan-line rows take; 200 rows of the 400-line
        // frame.
        GeometryCase{"vga_protected_cga_values", "vga", kCga160x100, 80, 2, 400, 0},
        // Unprotected: 50h is a display end (81 cells, past the tube's
        // edge); the overflow's bit 6 puts the display end past the frame.
        GeometryCase{
            "vga_unprotected_cga_values",
            "vga",
            {kUnprotect, {0x01, 0x50}, {0x04, 0x7F}, {0x06, 0x64}, {0x07, 0x70}, {0x09, 0x01}},
            81,
            2,
            400,
            0},
        // Display end without its bit 8: 144 of the 400 lines.
        GeometryCase{"vga_display_end_143", "vga", {kUnprotect, {0x07, 0x1D}}, 80, 16, 144, 0},
        // Two-line rows, each line shown twice: four lines a row.
        GeometryCase{"vga_double_scan", "vga", {{0x09, 0x81}}, 80, 4, 400, 0},
        GeometryCase{
            "vga_start_address", "vga", {{0x0C, 0x00}, {0x0D, 0xA0}, {0x09, 0x01}}, 80, 2, 400, 2},
        // The EGA has no protection: a vertical total of 101 lines and a
        // display end of 94 (5Dh, its bit 8 cleared by R7), 81 cells.
        GeometryCase{"ega_cga_values", "ega", kCga160x100, 81, 2, 94, 0},
        GeometryCase{"ega_four_line_rows", "ega", {{0x09, 0x03}}, 80, 4, 350, 0},
        // The EGA has no double scanning: bit 7 of 09h means nothing there.
        GeometryCase{"ega_ignores_double_scan", "ega", {{0x09, 0x81}}, 80, 2, 350, 0},
        // A split screen: the lines after the line compare line (8Fh, bit 8
        // cleared through the overflow register, which protection leaves
        // open for it) start again at address 0.
        GeometryCase{"vga_line_compare",
                     "vga",
                     {{0x09, 0x01}, {0x0C, 0x01}, {0x0D, 0x90}, {0x07, 0x0F}, {0x18, 0x8F}},
                     80,
                     2,
                     400,
                     5,
                     144},
        // The preset row scan: the first row begins at its scan line 6.
        GeometryCase{
            "vga_preset_row_scan", "vga", {{0x08, 0x06}, {0x09, 0x07}}, 80, 8, 400, 0, 400, 6},
        GeometryCase{"ega_start_address", "ega", {{0x0C, 0x01}, {0x0D, 0x40}}, 80, 14, 350, 4}),
    [](const testing::TestParamInfo<GeometryCase> &info) { return std::string(info.param.name); });

// The glyph lines of two-line rows: lines 0 and 1 of the font the mode set
// loaded into plane 2 (the VGA's 8x16, the EGA's 8x14).
TEST(ReprogrammedText, TwoLineRowsShowTheGlyphsTopLines) {
    for (const char *name : {"vga", "ega"}) {
        sim::Machine m(sim_tests::machine_options(name));
        set_mode(m, 3);
        m.write_memory(0xB8000, 'A');
        m.write_memory(0xB8001, 0x0F);
        write_crtc(m, kCga160x100);
        sim::IndexedFrame f = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
        bool vga = std::string(name) == "vga";
        const uint8_t *glyph = vga ? sim::vga_font_rom() + 'A' * sim::kVgaGlyphRows
                                   : sim::mda_font_rom() + 'A' * sim::kMdaGlyphRows;
        for (int line = 0; line < 2; ++line)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(shown_colour(f, x, line),
                          sim::rgbi_colour((glyph[line] & (0x80 >> x)) ? 15 : 0))
                    << name << " line " << line << " dot " << x;
    }
}

} // namespace
