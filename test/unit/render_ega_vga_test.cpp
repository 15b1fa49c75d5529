// The EGA/VGA monitor model: the VGA's default palette, mode 13h, and the
// CGA-compatible modes read from the adapter's state.
#include <gtest/gtest.h>

#include "render_fixtures.h"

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
    sim::EgaVgaState vga;
    vga.is_vga = true;
    vga.mode = 0x13;
    vga.memory[0] = 40;
    vga.memory[1] = 52;
    vga.memory[199 * 320 + 319] = 29;
    sim::Picture p = sim::render_ega_vga(vga, 0);
    EXPECT_EQ(p.width, sim::kColourWidth);
    EXPECT_EQ(colour_dot(p, 0, 0), sim::vga_default_colour(40));
    EXPECT_EQ(colour_dot(p, 1, 0), sim::vga_default_colour(40));
    EXPECT_EQ(colour_dot(p, 2, 0), sim::vga_default_colour(52));
    EXPECT_EQ(colour_dot(p, 639, 199), sim::vga_default_colour(29));
    EXPECT_EQ(colour_dot(p, 0, 1), sim::rgbi_colour(0));
    EXPECT_EQ(colour_dot(p, -1, 0), sim::rgbi_colour(0));
}

TEST(EgaCompatibleModes, Graphics320UsesThePaletteSelect) {
    sim::EgaVgaState ega;
    ega.mode = 4;
    ega.palette_select = 0x21;
    ega.memory[0x18000] = 0x1B;
    ega.memory[0x1A000] = 0xC0;
    sim::Picture p = sim::render_ega_vga(ega, 0);
    EXPECT_EQ(colour_dot(p, 0, 0), sim::rgbi_colour(1));
    EXPECT_EQ(colour_dot(p, 2, 0), sim::rgbi_colour(3));
    EXPECT_EQ(colour_dot(p, 6, 0), sim::rgbi_colour(7));
    EXPECT_EQ(colour_dot(p, 0, 1), sim::rgbi_colour(7));
    EXPECT_EQ(colour_dot(p, -1, 0), sim::rgbi_colour(1));
}

TEST(EgaCompatibleModes, TextFollowsTheBlinkSetting) {
    sim::EgaVgaState ega;
    ega.mode = 3;
    ega.memory[0x18000] = 0xDE;
    ega.memory[0x18001] = 0xC5;
    ega.blink_enabled = false;
    EXPECT_EQ(colour_dot(sim::render_ega_vga(ega, 16), 0, 0), sim::rgbi_colour(12));
    ega.blink_enabled = true;
    EXPECT_EQ(colour_dot(sim::render_ega_vga(ega, 0), 0, 0), sim::rgbi_colour(4));
    EXPECT_EQ(colour_dot(sim::render_ega_vga(ega, 16), 7, 0), sim::rgbi_colour(4));
}

TEST(EgaCompatibleModes, Mode13hOnAnEgaShowsNothing) {
    sim::EgaVgaState ega;
    ega.mode = 0x13;
    ega.memory[0] = 15;
    EXPECT_EQ(colour_dot(sim::render_ega_vga(ega, 0), 0, 0), sim::rgbi_colour(0));
}

// Mode 7 on a VGA: the text at B0000h in monochrome attributes, as an MDA
// would show the same cells (reverse video 70h: a lit cell background).
TEST(VgaMonochromeText, ShowsTheTextAtB000) {
    sim::EgaVgaState vga;
    vga.is_vga = true;
    vga.mode = 7;
    vga.memory[0x10000] = 0x20;
    vga.memory[0x10001] = 0x70;
    sim::Picture picture = sim::render_ega_vga(vga, 0);
    ASSERT_EQ(picture.width, sim::kMdaWidth);
    EXPECT_EQ(sim::pixel_at(picture, sim::kMdaBorderDots + 2, sim::kMdaBorderLines + 2),
              sim::kMdaNormal);
    EXPECT_EQ(sim::pixel_at(picture, sim::kMdaBorderDots + 12, sim::kMdaBorderLines + 2),
              sim::kMdaBlack);
}

} // namespace
