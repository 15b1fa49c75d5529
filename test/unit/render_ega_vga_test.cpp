// The EGA/VGA monitor model: the VGA's default palette, mode 13h, and the
// CGA-compatible modes read from the adapter's state.
#include <gtest/gtest.h>

#include "render_fixtures.h"
#include "sim/machine.h"
#include "sim_test_helpers.h"

namespace {

// The adapter's state as its BIOS leaves it after a mode set.
sim::EgaVgaState after_mode_set(const char *preset, uint8_t mode) {
    sim::Machine machine(sim_tests::machine_options(preset));
    sim_tests::set_mode(machine, mode);
    return *machine.ega_vga();
}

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
    sim::EgaVgaState vga = after_mode_set("vga", 0x13);
    vga.memory[0] = 40;
    vga.memory[1] = 52;
    vga.memory[199 * 320 + 319] = 29;
    sim::IndexedFrame p = sim::scan_ega_vga(vga, 0);
    EXPECT_EQ(p.width, sim::kColourWidth);
    EXPECT_EQ(p.palette, sim::PaletteKind::VgaDefault);
    EXPECT_EQ(colour_dot(p, 0, 0), 40);
    EXPECT_EQ(colour_dot(p, 1, 0), 40);
    EXPECT_EQ(colour_dot(p, 2, 0), 52);
    EXPECT_EQ(colour_dot(p, 639, 199), 29);
    EXPECT_EQ(colour_dot(p, 0, 1), 0);
    EXPECT_EQ(colour_dot(p, -1, 0), 0);
}

TEST(EgaCompatibleModes, Graphics320UsesThePaletteSelect) {
    sim::EgaVgaState ega = after_mode_set("ega", 4);
    ega.cga.colour_select = 0x21; // as the BIOS palette calls leave it
    ega.memory[0x18000] = 0x1B;
    ega.memory[0x1A000] = 0xC0;
    sim::IndexedFrame p = sim::scan_ega_vga(ega, 0);
    EXPECT_EQ(colour_dot(p, 0, 0), 1);
    EXPECT_EQ(colour_dot(p, 2, 0), 3);
    EXPECT_EQ(colour_dot(p, 6, 0), 7);
    EXPECT_EQ(colour_dot(p, 0, 1), 7);
    EXPECT_EQ(colour_dot(p, -1, 0), 1);
}

TEST(EgaCompatibleModes, TextFollowsTheBlinkSetting) {
    sim::EgaVgaState ega = after_mode_set("ega", 3);
    ega.memory[0x18000] = 0xDE;
    ega.memory[0x18001] = 0xC5;
    ega.cga.mode_control &= uint8_t(~sim::cga_mode::kBlink);
    EXPECT_EQ(colour_dot(sim::scan_ega_vga(ega, 16), 0, 0), 12);
    ega.cga.mode_control |= sim::cga_mode::kBlink;
    EXPECT_EQ(colour_dot(sim::scan_ega_vga(ega, 0), 0, 0), 4);
    EXPECT_EQ(colour_dot(sim::scan_ega_vga(ega, 16), 7, 0), 4);
}

TEST(EgaCompatibleModes, Mode13hOnAnEgaShowsNothing) {
    sim::EgaVgaState ega = after_mode_set("ega", 3);
    ega.mode = 0x13; // a mode its BIOS refuses
    ega.memory[0] = 15;
    EXPECT_EQ(colour_dot(sim::scan_ega_vga(ega, 0), 0, 0), 0);
}

// Mode 7 on a VGA: the text at B0000h in monochrome attributes, as an MDA
// would show the same cells (reverse video 70h: a lit cell background), but
// in the VGA's 9x16 cells filling 720x400 of the colour monitor's picture.
TEST(VgaMonochromeText, ShowsTheTextAtB000InNineBySixteenCells) {
    sim::EgaVgaState vga = after_mode_set("vga", 7);
    vga.memory[0x10000] = 0x20;
    vga.memory[0x10001] = 0x70;
    vga.memory[0x10000 + 2 * 81] = 0xDB; // row 1, column 1: a full block
    vga.memory[0x10000 + 2 * 81 + 1] = 0x0F;
    vga.memory[0x10000 + 2 * 1999] = 0xDB; // the last cell
    vga.memory[0x10000 + 2 * 1999 + 1] = 0x07;
    sim::IndexedFrame f = sim::scan_ega_vga(vga, 0);
    EXPECT_EQ(f.palette, sim::PaletteKind::Monochrome);
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.width * f.line_repeat, sim::kColourWidth);
    ASSERT_EQ(f.height * f.line_repeat, sim::kColourHeight);
    EXPECT_EQ(f.active_dot(2, 2), sim::kMonoNormal);
    EXPECT_EQ(f.active_dot(8, 15), sim::kMonoNormal); // the whole 9x16 cell
    EXPECT_EQ(f.active_dot(12, 2), sim::kMonoOff);
    // The block of row 1 fills lines 16-31 and dots 9-17, as a 16-line cell.
    EXPECT_EQ(f.active_dot(9, 15), sim::kMonoOff);
    EXPECT_EQ(f.active_dot(9, 16), sim::kMonoBright);
    EXPECT_EQ(f.active_dot(17, 31), sim::kMonoBright);
    EXPECT_EQ(f.active_dot(9, 32), sim::kMonoOff);
    // The last cell ends at dot 719 of line 399: 400 lines in all.
    EXPECT_EQ(f.active_dot(719, 399), sim::kMonoNormal);
    EXPECT_EQ(f.active_dot(719, 400), sim::kMonoOff);
    EXPECT_EQ(f.at(0, f.origin_y - 1), sim::kMonoOff);
}

} // namespace
