// The EGA's and VGA's text as the card shows it: a program's write to one
// register (or the DAC) changes the picture the way the hardware would, over
// the same cells in mode 3.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render_fixtures.h"
#include "sim/ega_vga/adapter.h"
#include "sim/machine.h"
#include "sim_test_helpers.h"

namespace {

using render_test::shown_colour;

// A port write, or with `index` set an index then data write at port and
// port + 1 (the attribute controller's 3C0h takes both at 3C0h).
struct PortWrite {
    uint16_t port;
    int index; // -1: a plain write
    uint8_t value;
};

void write_all(sim::Machine &m, const std::vector<PortWrite> &writes) {
    for (const PortWrite &w : writes) {
        if (w.index < 0) {
            m.port_out(w.port, w.value);
        } else if (w.port == 0x3C0) {
            m.port_in(0x3DA); // the flip-flop to the index
            m.port_out(0x3C0, uint8_t(w.index));
            m.port_out(0x3C0, w.value);
            m.port_out(0x3C0, 0x20); // the picture back on
        } else {
            m.port_out(w.port, uint8_t(w.index));
            m.port_out(uint16_t(w.port + 1), w.value);
        }
    }
}

// The cells every case starts from (row 0 unless said):
//   0: full block DBh, blinking light red on blue (9Ch)
//   1: full block, yellow on black (0Eh)
//   2: blank, attribute 01h (the underline attribute)
//   3: blank on a blinking-or-bright blue ground (90h)
//   4: blank, yellow on black (0Eh)
//   79: full block, yellow on black (0Eh)
//   row 1, column 0: full block, blue (01h)
void put_cells(sim::Machine &m) {
    const std::pair<uint8_t, uint8_t> cells[] = {
        {0xDB, 0x9C}, {0xDB, 0x0E}, {0x20, 0x01}, {0x20, 0x90}, {0x20, 0x0E}};
    for (int k = 0; k < 5; ++k) {
        m.write_memory(0xB8000 + 2 * k, cells[k].first);
        m.write_memory(0xB8000 + 2 * k + 1, cells[k].second);
    }
    m.write_memory(0xB8000 + 2 * 79, 0xDB);
    m.write_memory(0xB8000 + 2 * 79 + 1, 0x0E);
    m.write_memory(0xB8000 + 160, 0xDB);
    m.write_memory(0xB8000 + 161, 0x01);
}

struct TextCase {
    const char *name;
    const char *preset;
    std::vector<PortWrite> writes;
    uint64_t frame; // 16: the blink's off phase
    int x, line;    // the dot looked at (negative x: the border)
    int rgbi;       // the colour it shows, as an RGBI colour
};

void PrintTo(const TextCase &c, std::ostream *os) {
    *os << c.name;
}

class TextRegisters : public testing::TestWithParam<TextCase> {};

TEST_P(TextRegisters, ChangeThePictureAsTheCardWould) {
    const TextCase &c = GetParam();
    sim::Machine m(sim_tests::machine_options(c.preset, 3));
    put_cells(m);
    sim_tests::call(m, 0x10, 0x0100, 0, 0x2000); // no cursor
    write_all(m, c.writes);
    sim::IndexedFrame f = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), c.frame);
    EXPECT_EQ(shown_colour(f, c.x, c.line), sim::rgbi_colour(c.rgbi));
}

// Cell widths: the VGA's 9 dots, the EGA's 8; rows of 16 and 14 lines.
INSTANTIATE_TEST_SUITE_P(
    Writes, TextRegisters,
    testing::Values(
        // As the mode set leaves it: blink on, so bit 7 blinks cell 0 and
        // the ground of cell 3 is blue, not light blue.
        TextCase{"vga_as_set_on_phase", "vga", {}, 0, 0, 0, 12},
        TextCase{"vga_as_set_off_phase", "vga", {}, 16, 0, 0, 1},
        TextCase{"vga_as_set_ground", "vga", {}, 0, 27, 0, 1},
        // Attribute mode control without the blink bit: bit 7 is the
        // ground's intensity, and nothing blinks.
        TextCase{"vga_blink_off", "vga", {{0x3C0, 0x10, 0x04}}, 16, 0, 0, 12},
        TextCase{"vga_blink_off_ground", "vga", {{0x3C0, 0x10, 0x04}}, 0, 27, 0, 9},
        TextCase{"ega_blink_off_ground", "ega", {{0x3C0, 0x10, 0x00}}, 0, 24, 0, 9},
        // DAC entry 1 (what palette register 1 selects) made red.
        TextCase{"vga_dac_entry_1",
                 "vga",
                 {{0x3C8, -1, 0x01}, {0x3C9, -1, 0x2A}, {0x3C9, -1, 0x00}, {0x3C9, -1, 0x00}},
                 0,
                 0,
                 16,
                 4},
        // The EGA has no DAC: the same writes reach nothing.
        TextCase{"ega_has_no_dac",
                 "ega",
                 {{0x3C8, -1, 0x01}, {0x3C9, -1, 0x2A}, {0x3C9, -1, 0x00}, {0x3C9, -1, 0x00}},
                 0,
                 0,
                 14,
                 1},
        // Palette register 1 rewritten to white.
        TextCase{"vga_palette_1", "vga", {{0x3C0, 0x01, 0x3F}}, 0, 0, 16, 15},
        TextCase{"ega_palette_1", "ega", {{0x3C0, 0x01, 0x3F}}, 0, 0, 14, 15},
        // Colour plane enable without plane 2: light red (1100b) becomes
        // dark grey (1000b).
        TextCase{"vga_plane_enable", "vga", {{0x3C0, 0x12, 0x0B}}, 0, 0, 0, 8},
        // The overscan register is the border.
        TextCase{"vga_overscan", "vga", {{0x3C0, 0x11, 0x04}}, 0, 0, -1, 4},
        TextCase{"ega_overscan", "ega", {{0x3C0, 0x11, 0x02}}, 0, -1, 0, 2},
        // The start address one row on: the top line shows row 1.
        TextCase{"vga_start_address", "vga", {{0x3D4, 0x0D, 80}}, 0, 0, 0, 1},
        TextCase{"ega_start_address", "ega", {{0x3D4, 0x0D, 80}}, 0, 0, 0, 1},
        // The offset register: rows 40 cells apart, so cell 40 begins row 1
        // (a blank) where row 1's block was.
        TextCase{"vga_offset", "vga", {{0x3D4, 0x13, 20}}, 0, 0, 16, 0},
        // Max scan line 7: rows of 8 lines, row 1 from line 8.
        TextCase{"vga_max_scan_line", "vga", {{0x3D4, 0x09, 0x47}}, 0, 0, 8, 1},
        TextCase{"ega_max_scan_line", "ega", {{0x3D4, 0x09, 0x07}}, 0, 0, 8, 1},
        // The ninth dot of a line graphics code (DBh) repeats the eighth;
        // with 8-dot clocking dot 8 is already cell 1.
        TextCase{"vga_ninth_dot", "vga", {}, 0, 8, 0, 12},
        TextCase{"vga_eight_dot_clocking", "vga", {{0x3C4, 0x01, 0x01}}, 0, 8, 0, 14},
        // The line ends with the last cell's eighth dot: the border follows.
        TextCase{"vga_eight_dot_line_end",
                 "vga",
                 {{0x3C4, 0x01, 0x01}, {0x3C0, 0x11, 0x04}},
                 0,
                 640,
                 0,
                 4},
        TextCase{"vga_nine_dot_line_end", "vga", {{0x3C0, 0x11, 0x04}}, 0, 719, 0, 14},
        // Without line graphics enable the ninth dot is the ground.
        TextCase{"vga_line_graphics_off", "vga", {{0x3C0, 0x10, 0x08}}, 0, 8, 0, 1},
        // Character map select: map B (attribute bit 3 clear) moved to map 1,
        // which the BIOS left empty: row 1's block is gone; cell 0 (bit 3
        // set) still reads map A, map 0.
        TextCase{"vga_map_b_empty", "vga", {{0x3C4, 0x03, 0x01}}, 0, 0, 16, 0},
        TextCase{"vga_map_a_kept", "vga", {{0x3C4, 0x03, 0x01}}, 0, 0, 0, 12},
        TextCase{"ega_map_b_empty", "ega", {{0x3C4, 0x03, 0x01}}, 0, 0, 14, 0},
        // The underline location inside the cell: attribute 01h shows its
        // foreground there.
        TextCase{"vga_underline", "vga", {{0x3D4, 0x14, 0x05}}, 0, 18, 5, 1},
        TextCase{"vga_underline_other_line", "vga", {{0x3D4, 0x14, 0x05}}, 0, 18, 4, 0},
        // The cursor: lines 0-15 of cell 4, in its foreground, in the on
        // phase only.
        TextCase{"vga_cursor",
                 "vga",
                 {{0x3D4, 0x0A, 0x00}, {0x3D4, 0x0B, 0x0F}, {0x3D4, 0x0F, 0x04}},
                 0,
                 36,
                 3,
                 14},
        TextCase{"vga_cursor_off_phase",
                 "vga",
                 {{0x3D4, 0x0A, 0x00}, {0x3D4, 0x0B, 0x0F}, {0x3D4, 0x0F, 0x04}},
                 8,
                 36,
                 3,
                 0},
        TextCase{"ega_cursor",
                 "ega",
                 {{0x3D4, 0x0A, 0x02}, {0x3D4, 0x0B, 0x03}, {0x3D4, 0x0F, 0x04}},
                 0,
                 32,
                 3,
                 14}),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// The palette being loaded (index bit 5 clear): the screen shows only the
// border colour.
TEST(TextRegisters, PaletteLoadingShowsTheBorder) {
    sim::Machine m(sim_tests::machine_options("vga", 3));
    put_cells(m);
    m.port_in(0x3DA);
    m.port_out(0x3C0, 0x11);
    m.port_out(0x3C0, 0x02);
    sim::IndexedFrame f = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    EXPECT_EQ(shown_colour(f, 0, 16), sim::rgbi_colour(2));
    EXPECT_EQ(shown_colour(f, 0, 0), sim::rgbi_colour(2));
}

// The glyph comes from plane 2: a program that rewrites a glyph there (as
// the BIOS font load does) changes the picture.
TEST(TextRegisters, GlyphsAreReadFromPlane2) {
    for (const char *preset : {"vga", "ega"}) {
        sim::Machine m(sim_tests::machine_options(preset, 3));
        put_cells(m);
        // Plane 2 alone, sequential, at A000h.
        m.port_out(0x3C4, 0x02), m.port_out(0x3C5, 0x04);
        m.port_out(0x3C4, 0x04), m.port_out(0x3C5, 0x06);
        m.port_out(0x3CE, 0x05), m.port_out(0x3CF, 0x00);
        m.port_out(0x3CE, 0x06), m.port_out(0x3CF, 0x04);
        m.write_memory(0xA0000 + 0xDB * 32 + 1, 0x0F); // line 1 of DBh: right half
        // Back to odd/even text at B800h.
        m.port_out(0x3C4, 0x02), m.port_out(0x3C5, 0x03);
        m.port_out(0x3C4, 0x04), m.port_out(0x3C5, 0x02);
        m.port_out(0x3CE, 0x05), m.port_out(0x3CF, 0x10);
        m.port_out(0x3CE, 0x06), m.port_out(0x3CF, 0x0E);
        sim::IndexedFrame f = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
        EXPECT_EQ(shown_colour(f, 0, 0), sim::rgbi_colour(12)) << preset;
        EXPECT_EQ(shown_colour(f, 0, 1), sim::rgbi_colour(1)) << preset;
        EXPECT_EQ(shown_colour(f, 7, 1), sim::rgbi_colour(12)) << preset;
    }
}

} // namespace
