// The EGA/VGA monitor model: the VGA's default palette, mode 13h, mode 7
// and the CGA-compatible graphics modes, drawn from the registers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render_fixtures.h"
#include "sim/ega_vga/adapter.h"
#include "sim/machine.h"
#include "sim_test_helpers.h"

namespace {

using namespace render_test;
using sim::Rgb;

struct PaletteEntry {
    int index;
    uint32_t rgb;
};

class VgaDefaultPalette : public testing::TestWithParam<PaletteEntry> {};

TEST_P(VgaDefaultPalette, HasTheBiosColours) {
    const PaletteEntry &e = GetParam();
    Rgb want{uint8_t(e.rgb >> 16), uint8_t(e.rgb >> 8), uint8_t(e.rgb)};
    EXPECT_EQ(sim::vga_default_colour(e.index), want);
}

INSTANTIATE_TEST_SUITE_P(Entries, VgaDefaultPalette,
                         testing::Values(PaletteEntry{0, 0x000000}, PaletteEntry{6, 0xAA5500},
                                         PaletteEntry{15, 0xFFFFFF}, PaletteEntry{16, 0x000000},
                                         PaletteEntry{29, 0xCBCBCB}, // light grey, level 32h
                                         PaletteEntry{31, 0xFFFFFF}, PaletteEntry{32, 0x0000FF},
                                         PaletteEntry{36, 0xFF00FF},
                                         PaletteEntry{40, 0xFF0000}, // red
                                         PaletteEntry{44, 0xFFFF00}, // yellow
                                         PaletteEntry{48, 0x00FF00}, // green
                                         PaletteEntry{52, 0x00FFFF}, // cyan
                                         PaletteEntry{33, 0x4100FF}, PaletteEntry{55, 0x0041FF},
                                         PaletteEntry{56, 0x7D7DFF}, PaletteEntry{80, 0xB6B6FF},
                                         PaletteEntry{104, 0x000071}, PaletteEntry{176, 0x000041},
                                         PaletteEntry{247, 0x2C3041}, PaletteEntry{248, 0x000000},
                                         PaletteEntry{255, 0x000000}),
                         [](const auto &info) {
                             return "entry_" + std::to_string(info.param.index);
                         });

TEST(VgaDefaultPalette, FirstSixteenAreTheRgbiColours) {
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sim::vga_default_colour(i), sim::rgbi_colour(i)) << i;
}

TEST(VgaMode13h, ShowsOneBytePerPixelTwoDotsWide) {
    sim::Machine m(sim_tests::machine_options("vga", 0x13));
    m.write_memory(0xA0000, 40);
    m.write_memory(0xA0001, 52);
    m.write_memory(0xA0000 + 199 * 320 + 319, 29);
    sim::IndexedFrame p = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    EXPECT_EQ(p.width, sim::kColourWidth);
    // The DAC as the BIOS loaded it: the default colours.
    EXPECT_EQ(p.palette, sim::PaletteKind::Dac);
    EXPECT_EQ(shown_colour(p, 0, 0), sim::vga_default_colour(40));
    EXPECT_EQ(shown_colour(p, 639, 199), sim::vga_default_colour(29));
    EXPECT_EQ(colour_dot(p, 0, 0), 40);
    EXPECT_EQ(colour_dot(p, 1, 0), 40);
    EXPECT_EQ(colour_dot(p, 2, 0), 52);
    EXPECT_EQ(colour_dot(p, 639, 199), 29);
    EXPECT_EQ(colour_dot(p, 0, 1), 0);
    EXPECT_EQ(colour_dot(p, -1, 0), 0);
}

TEST(EgaCompatibleModes, Graphics320UsesThePaletteSelect) {
    sim::Machine m(sim_tests::machine_options("ega", 4));
    sim_tests::call(m, 0x10, 0x0B00, 0x0001); // background 1
    sim_tests::call(m, 0x10, 0x0B00, 0x0101); // palette 1
    m.write_memory(0xB8000, 0x1B);
    m.write_memory(0xBA000, 0xC0);
    sim::IndexedFrame p = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    EXPECT_EQ(colour_dot(p, 0, 0), 1);
    EXPECT_EQ(colour_dot(p, 2, 0), 3);
    EXPECT_EQ(colour_dot(p, 6, 0), 7);
    EXPECT_EQ(colour_dot(p, 0, 1), 7);
    EXPECT_EQ(colour_dot(p, -1, 0), 1);
}

// The 256-colour shift is the VGA's alone: on the EGA the bit means
// nothing, and the text stays text.
TEST(EgaCompatibleModes, The256ColourShiftIsNotTheEgas) {
    sim::Machine m(sim_tests::machine_options("ega", 3));
    m.write_memory(0xB8000, 0xDB);
    m.write_memory(0xB8001, 0x0C);
    m.port_out(0x3CE, 0x05);
    m.port_out(0x3CF, 0x50);
    sim::IndexedFrame f = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    EXPECT_EQ(f.palette, sim::PaletteKind::Ega64);
    EXPECT_EQ(shown_colour(f, 0, 0), sim::rgbi_colour(12));
}

// Mode 7 on a VGA: the text at B0000h in monochrome attributes, as an MDA
// would show the same cells (reverse video 70h: a lit cell background), but
// in the VGA's 9x16 cells filling 720x400 of the colour monitor's picture.
TEST(VgaMonochromeText, ShowsTheTextAtB000InNineBySixteenCells) {
    sim::Machine m(sim_tests::machine_options("vga", 7));
    m.write_memory(0xB0000, 0x20);
    m.write_memory(0xB0001, 0x70);
    m.write_memory(0xB0000 + 2 * 81, 0xDB); // row 1, column 1: a full block
    m.write_memory(0xB0000 + 2 * 81 + 1, 0x0F);
    m.write_memory(0xB0000 + 2 * 1999, 0xDB); // the last cell
    m.write_memory(0xB0000 + 2 * 1999 + 1, 0x07);
    sim::IndexedFrame f = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    EXPECT_EQ(f.palette, sim::PaletteKind::Dac); // loaded with grey levels
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.width * f.line_repeat, sim::kColourWidth);
    ASSERT_EQ(f.height * f.line_repeat, sim::kColourHeight);
    EXPECT_EQ(shown_colour(f, 2, 2), sim::kMdaNormal);
    EXPECT_EQ(shown_colour(f, 8, 15), sim::kMdaNormal); // the whole 9x16 cell
    EXPECT_EQ(shown_colour(f, 12, 2), sim::kMdaBlack);
    // The block of row 1 fills lines 16-31 and dots 9-17, as a 16-line cell.
    EXPECT_EQ(shown_colour(f, 9, 15), sim::kMdaBlack);
    EXPECT_EQ(shown_colour(f, 9, 16), sim::kMdaBright);
    EXPECT_EQ(shown_colour(f, 17, 31), sim::kMdaBright);
    EXPECT_EQ(shown_colour(f, 9, 32), sim::kMdaBlack);
    // The last cell ends at dot 719 of line 399: 400 lines in all.
    EXPECT_EQ(shown_colour(f, 719, 399), sim::kMdaNormal);
    EXPECT_EQ(shown_colour(f, 719, 400), sim::kMdaBlack);
    EXPECT_EQ(shown_colour(f, 0, -1), sim::kMdaBlack);
}

} // namespace

namespace {

// Mode 6 on the EGA (plane 0 alone, one bit a pixel): a CPU write through
// the sequencer's map mask and the graphics controller's write logic, as the
// first eight dots of the picture show it. Before the write the program
// reads, as programs do to load the latches: the byte written, or another.
struct PlaneWriteCase {
    const char *name;
    uint8_t before; // the byte written first, with the BIOS's registers
    std::vector<std::pair<uint16_t, uint16_t>> index; // (index port, index << 8 | value)
    uint8_t written;
    uint8_t shown;          // the eight dots, bit 7 first: lit or black
    uint16_t read_at = 0;   // the offset read into the latches before the write
    uint8_t held_there = 0; // the byte at read_at, when it is not the one written
};

class EgaPlaneWrite : public testing::TestWithParam<PlaneWriteCase> {};

TEST_P(EgaPlaneWrite, ChangesThePictureAsTheCardWould) {
    const PlaneWriteCase &c = GetParam();
    sim::Machine m(sim_tests::machine_options("ega", 6));
    m.write_memory(0xB8000, c.before);
    if (c.read_at != 0)
        m.write_memory(0xB8000 + c.read_at, c.held_there);
    for (auto [port, pair] : c.index) {
        m.port_out(port, uint8_t(pair >> 8));
        m.port_out(uint16_t(port + 1), uint8_t(pair));
    }
    m.cpu_read_memory(0xB8000 + c.read_at);
    (void)m.read_memory(0xB8000); // a dump's look between loads nothing
    m.write_memory(0xB8000, c.written);
    sim::IndexedFrame p = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    uint8_t shown = 0;
    for (int x = 0; x < 8; ++x)
        shown |= colour_dot(p, x, 0) == 15 ? uint8_t(0x80 >> x) : 0;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(colour_dot(p, 8, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, EgaPlaneWrite,
    testing::Values(
        PlaneWriteCase{"plain", 0xF0, {}, 0x3C, 0x3C},
        // The bit mask keeps the other bits as they were.
        PlaneWriteCase{"bit_mask", 0xF0, {{0x3CE, 0x080F}}, 0xFF, 0xFF},
        PlaneWriteCase{"bit_mask_clear", 0xF0, {{0x3CE, 0x080F}}, 0x00, 0xF0},
        // The map mask without plane 0: the write reaches nothing shown.
        PlaneWriteCase{"map_mask", 0xF0, {{0x3C4, 0x020E}}, 0xFF, 0xF0},
        // The logical operation: XOR with what the plane holds.
        PlaneWriteCase{"xor", 0xF0, {{0x3CE, 0x0318}}, 0xFF, 0x0F},
        // Rotated right by 4 before it is stored.
        PlaneWriteCase{"rotate", 0x00, {{0x3CE, 0x0304}}, 0x0C, 0xC0},
        // Set/reset on plane 0 (colour 0): whatever the CPU writes, zeros.
        PlaneWriteCase{"set_reset", 0xF0, {{0x3CE, 0x0000}, {0x3CE, 0x0101}}, 0xFF, 0x00},
        // Write mode 2: the CPU's bit 0 is the colour of every masked dot.
        PlaneWriteCase{"write_mode_2", 0x00, {{0x3CE, 0x0502}, {0x3CE, 0x0830}}, 0x01, 0x30},
        // The latches hold what was read, wherever that was: write mode 1
        // copies it, and the bit mask keeps its bits, not the byte written over.
        PlaneWriteCase{"latch_copy", 0xF0, {{0x3CE, 0x0501}}, 0x00, 0xA5, 2, 0xA5},
        PlaneWriteCase{"bit_mask_from_latches", 0xF0, {{0x3CE, 0x080F}}, 0x00, 0xA0, 2, 0xA5}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Mode 4: the first pixel's 2-bit value through the attribute controller,
// its registers written by the program through 3C0h.
struct AttributeWriteCase {
    const char *name;
    const char *preset;
    uint8_t first_byte;                              // the first four pixels
    std::vector<std::pair<uint8_t, uint8_t>> writes; // (register, value)
    bool picture_on;                                 // the last index written has bit 5 set
    uint8_t shown;                                   // the first pixel's colour (RGBI)
};

class AttributeWrite : public testing::TestWithParam<AttributeWriteCase> {};

TEST_P(AttributeWrite, ChangesThePictureAsTheCardWould) {
    const AttributeWriteCase &c = GetParam();
    sim::Machine m(sim_tests::machine_options(c.preset, 4));
    m.write_memory(0xB8000, c.first_byte);
    m.port_in(0x3DA);
    for (auto [reg, value] : c.writes) {
        m.port_out(0x3C0, reg);
        m.port_out(0x3C0, value);
    }
    m.port_out(0x3C0, c.picture_on ? 0x20 : 0x00);
    sim::IndexedFrame p = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    EXPECT_EQ(shown_colour(p, 0, 0), sim::rgbi_colour(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Registers, AttributeWrite,
    testing::Values(
        // The BIOS's palette: value 1 is light cyan.
        AttributeWriteCase{"bios_palette", "ega", 0x40, {}, true, 11},
        // Palette register 1 rewritten: red, then red with the intensity (bit 4).
        AttributeWriteCase{"palette_ega", "ega", 0x40, {{0x01, 0x04}}, true, 4},
        AttributeWriteCase{"palette_vga", "vga", 0x40, {{0x01, 0x14}}, true, 12},
        // Value 2 without plane 1 enabled: value 0, the background palette 0.
        AttributeWriteCase{"plane_enable", "ega", 0x80, {{0x00, 0x01}, {0x12, 0x01}}, true, 1},
        // Index bit 5 clear: the palette is being loaded; the screen shows the
        // overscan colour.
        AttributeWriteCase{"palette_loading", "vga", 0x40, {{0x11, 0x02}}, false, 2},
        AttributeWriteCase{"overscan_only_border", "vga", 0x40, {{0x11, 0x02}}, true, 11}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AttributeWrite, OverscanIsTheBorder) {
    sim::Machine m(sim_tests::machine_options("ega", 6));
    m.port_in(0x3DA);
    m.port_out(0x3C0, 0x31); // overscan, the picture on
    m.port_out(0x3C0, 0x14);
    sim::IndexedFrame p = sim::scan_ega_vga(*sim::ega_vga_state(m.video_cards()), 0);
    EXPECT_EQ(shown_colour(p, -1, 0), sim::rgbi_colour(12));
    EXPECT_EQ(shown_colour(p, 0, 0), sim::rgbi_colour(0));
}

} // namespace
