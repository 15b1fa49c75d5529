// The CGA monitor model: pictures of constructed adapter states, checked dot
// by dot against what the card shows for its register values.
#include <gtest/gtest.h>

#include "render_fixtures.h"

namespace {

using namespace render_test;
using sim::Rgb;
using sim::rgbi_colour; // the monitor stage only

constexpr uint64_t kVisibleFrame = 0; // both blink phases visible
constexpr uint64_t kTextOffFrame = 16;
constexpr uint64_t kCursorOffFrame = 8;

TEST(RgbiColours, AreTheSixteenMonitorColours) {
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    sim::CgaState cga = cga_in_mode(3);
    cga.mode_control = 0x09; // blink off: all 16 colours as backgrounds
    for (int c = 0; c < 16; ++c)
        put_cell(cga, 80, c, 0, 0x20, static_cast<uint8_t>(c << 4));
    sim::Picture p = sim::to_picture(sim::scan_cga(cga, kVisibleFrame));
    for (int c = 0; c < 16; ++c) {
        Rgb want{uint8_t(expected[c] >> 16), uint8_t(expected[c] >> 8), uint8_t(expected[c])};
        EXPECT_EQ(rgbi_colour(c), want) << "colour " << c;
        EXPECT_EQ(colour_dot(p, c * 8 + 3, 2), want) << "background " << c;
    }
}

TEST(CgaPicture, HasTheMonitorsFixedSize) {
    for (int mode = 0; mode <= 6; ++mode) {
        sim::IndexedFrame f = sim::scan_cga(cga_in_mode(mode), kVisibleFrame);
        EXPECT_EQ(f.width, 720) << "mode " << mode;
        EXPECT_EQ(f.height, 240) << "mode " << mode; // one row a scan line
        // Modes 0, 2, 5 and 6 as the BIOS sets them send no colour burst;
        // modes 2 and 3 run the 80-column character clock.
        EXPECT_EQ(f.signal.colour_burst, mode != 0 && mode != 2 && mode != 5 && mode != 6)
            << "mode " << mode;
        EXPECT_EQ(f.signal.high_res_clock, mode == 2 || mode == 3) << "mode " << mode;
        sim::Picture p = sim::to_picture(f);
        EXPECT_EQ(p.width, sim::kColourWidth) << "mode " << mode;
        EXPECT_EQ(p.height, sim::kColourHeight) << "mode " << mode;
    }
}

TEST(CgaText, EightyColumnsUseEightDotsAndFortyColumnsSixteen) {
    sim::CgaState text80 = cga_in_mode(3);
    put_cell(text80, 80, 1, 0, 0xDE, 0x1E); // right-half block, yellow on blue
    sim::IndexedFrame p80 = sim::scan_cga(text80, kVisibleFrame);
    EXPECT_EQ(colour_dot(p80, 8 + 3, 0), 1);
    EXPECT_EQ(colour_dot(p80, 8 + 4, 0), 14);
    EXPECT_EQ(colour_dot(p80, 8 + 7, 7), 14);
    EXPECT_EQ(colour_dot(p80, 16, 0), 0);

    sim::CgaState text40 = cga_in_mode(1);
    put_cell(text40, 40, 1, 0, 0xDE, 0x1E);
    sim::IndexedFrame p40 = sim::scan_cga(text40, kVisibleFrame);
    EXPECT_EQ(colour_dot(p40, 16 + 7, 0), 1);
    EXPECT_EQ(colour_dot(p40, 16 + 8, 0), 14);
    EXPECT_EQ(colour_dot(p40, 16 + 15, 0), 14);
    EXPECT_EQ(colour_dot(p40, 32, 0), 0);
}

TEST(CgaText, GlyphRowsFollowTheScanLineInTheRow) {
    sim::CgaState cga = cga_in_mode(3);
    put_cell(cga, 80, 0, 1, 0xDC, 0x0F); // lower-half block in character row 1
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(colour_dot(p, 0, 8 + 3), 0);
    EXPECT_EQ(colour_dot(p, 0, 8 + 4), 15);
    EXPECT_EQ(colour_dot(p, 0, 8 + 7), 15);
}

struct BorderCase {
    const char *name;
    int mode;
    uint8_t colour_select;
    int expected;
};

class CgaBorder : public testing::TestWithParam<BorderCase> {};

TEST_P(CgaBorder, TakesItsColourFromTheModeAndColourSelect) {
    const BorderCase &c = GetParam();
    sim::CgaState cga = cga_in_mode(c.mode);
    cga.colour_select = c.colour_select;
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    int want = c.expected;
    EXPECT_EQ(colour_dot(p, -1, 0), want);
    EXPECT_EQ(colour_dot(p, 640, 199), want);
    EXPECT_EQ(colour_dot(p, 100, -1), want);
    EXPECT_EQ(colour_dot(p, 100, 200), want);
    EXPECT_EQ(p.at(0, 0), want);
    EXPECT_EQ(p.at(p.width - 1, p.height - 1), want);
}

INSTANTIATE_TEST_SUITE_P(Modes, CgaBorder,
                         testing::Values(BorderCase{"text80", 3, 0x05, 5},
                                         BorderCase{"text40", 1, 0x3E, 14},
                                         BorderCase{"graphics320", 4, 0x21, 1},
                                         BorderCase{"graphics320_bw", 5, 0x1C, 12},
                                         BorderCase{"graphics640_black", 6, 0x3F, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PaletteCase {
    const char *name;
    uint8_t mode_control;
    uint8_t colour_select;
    int colours[4]; // pixel values 0..3
};

class CgaPalette320 : public testing::TestWithParam<PaletteCase> {};

TEST_P(CgaPalette320, MapsPixelValuesToColours) {
    const PaletteCase &c = GetParam();
    sim::CgaState cga = cga_in_mode(4);
    cga.mode_control = c.mode_control;
    cga.colour_select = c.colour_select;
    cga.planes[0][0] = 0x1B; // pixels 0, 1, 2, 3
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    for (int value = 0; value < 4; ++value) {
        EXPECT_EQ(colour_dot(p, 2 * value, 0), c.colours[value]) << "value " << value;
        EXPECT_EQ(colour_dot(p, 2 * value + 1, 0), c.colours[value]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registers, CgaPalette320,
    testing::Values(PaletteCase{"green_red_brown", 0x2A, 0x00, {0, 2, 4, 6}},
                    PaletteCase{"green_red_brown_bright", 0x2A, 0x10, {0, 10, 12, 14}},
                    PaletteCase{"cyan_magenta_white", 0x2A, 0x20, {0, 3, 5, 7}},
                    PaletteCase{"cyan_magenta_white_bright", 0x2A, 0x30, {0, 11, 13, 15}},
                    PaletteCase{"background_from_low_nibble", 0x2A, 0x29, {9, 3, 5, 7}},
                    PaletteCase{"burst_off_cyan_red_white", 0x2E, 0x00, {0, 3, 4, 7}},
                    PaletteCase{"burst_off_ignores_palette_bit", 0x2E, 0x20, {0, 3, 4, 7}},
                    PaletteCase{"burst_off_bright", 0x2E, 0x34, {4, 11, 12, 15}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CgaGraphics, OddScanLinesComeFromTheSecondBank) {
    sim::CgaState cga = cga_in_mode(4);
    cga.planes[0][0x2000] = 0xFF; // row 0, scan line 1
    cga.planes[0][0x0050] = 0x55; // row 1, scan line 2
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(colour_dot(p, 0, 0), 0);
    EXPECT_EQ(colour_dot(p, 0, 1), 15);
    EXPECT_EQ(colour_dot(p, 7, 1), 15);
    EXPECT_EQ(colour_dot(p, 0, 2), 11);
    EXPECT_EQ(colour_dot(p, 7, 3), 0);
}

TEST(CgaGraphics, HighResolutionSetsDotsInTheColourSelectColour) {
    sim::CgaState cga = cga_in_mode(6);
    cga.colour_select = 0x3C;
    cga.planes[0][0] = 0x81;
    cga.planes[0][0x2001] = 0x40;
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(colour_dot(p, 0, 0), 12);
    EXPECT_EQ(colour_dot(p, 1, 0), 0);
    EXPECT_EQ(colour_dot(p, 7, 0), 12);
    EXPECT_EQ(colour_dot(p, 9, 1), 12);
    EXPECT_EQ(colour_dot(p, 8, 1), 0);
}

// The documented choice for graphics on the 80-column character clock: 8 dots
// per character, the even byte's 4 pixels shown.
TEST(CgaGraphics, MediumResolutionOnTheFastClockShowsTheEvenBytes) {
    sim::CgaState cga = cga_in_mode(4);
    cga.mode_control = 0x2B;
    cga.planes[0][0] = 0xFF; // character 0, even byte
    cga.planes[0][1] = 0x00; // character 0, odd byte: never shown
    cga.planes[0][2] = 0x55; // character 1
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(colour_dot(p, 7, 0), 15);
    EXPECT_EQ(colour_dot(p, 8, 0), 11);
    EXPECT_EQ(colour_dot(p, 15, 0), 11);
    EXPECT_EQ(colour_dot(p, 320, 0), 0); // 40 characters end at dot 320
}

struct VideoOffCase {
    const char *name;
    int mode;
    uint8_t colour_select;
    int active, border;
};

class CgaVideoDisabled : public testing::TestWithParam<VideoOffCase> {};

TEST_P(CgaVideoDisabled, ShowsTheActiveAreaAsIfMemoryWereZero) {
    const VideoOffCase &c = GetParam();
    sim::CgaState cga = cga_in_mode(c.mode);
    cga.mode_control &= ~0x08;
    cga.colour_select = c.colour_select;
    cga.planes[0].fill(0xFF);
    cga.crtc.regs[14] = cga.crtc.regs[15] = 0; // cursor over the first cell
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    for (int line : {0, 6, 7, 100, 199})
        for (int x : {0, 3, 320, 639})
            EXPECT_EQ(colour_dot(p, x, line), c.active) << x << "," << line;
    EXPECT_EQ(colour_dot(p, -1, 0), c.border);
    EXPECT_EQ(colour_dot(p, 0, 200), c.border);
}

INSTANTIATE_TEST_SUITE_P(Modes, CgaVideoDisabled,
                         testing::Values(VideoOffCase{"text", 3, 0x02, 0, 2},
                                         VideoOffCase{"graphics320", 4, 0x26, 6, 6},
                                         VideoOffCase{"graphics640", 6, 0x3F, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BlinkCase {
    const char *name;
    uint8_t mode_control;
    uint64_t frame;
    int fg, bg;
};

class CgaBlink : public testing::TestWithParam<BlinkCase> {};

TEST_P(CgaBlink, AttributeBitSevenBlinksOrBrightensTheBackground) {
    const BlinkCase &c = GetParam();
    sim::CgaState cga = cga_in_mode(3);
    cga.mode_control = c.mode_control;
    put_cell(cga, 80, 0, 0, 0xDE, 0x9E); // bit 7, background 1, foreground 14
    sim::IndexedFrame p = sim::scan_cga(cga, c.frame);
    EXPECT_EQ(colour_dot(p, 0, 3), c.bg);
    EXPECT_EQ(colour_dot(p, 7, 3), c.fg);
}

INSTANTIATE_TEST_SUITE_P(Phases, CgaBlink,
                         testing::Values(BlinkCase{"blink_on_phase", 0x29, 0, 14, 1},
                                         BlinkCase{"blink_on_phase_end", 0x29, 15, 14, 1},
                                         BlinkCase{"blink_off_phase", 0x29, 16, 1, 1},
                                         BlinkCase{"blink_off_phase_end", 0x29, 31, 1, 1},
                                         BlinkCase{"blink_on_again", 0x29, 32, 14, 1},
                                         BlinkCase{"bright_background", 0x09, 0, 14, 9},
                                         BlinkCase{"bright_background_no_blink", 0x09, 16, 14, 9}),
                         [](const auto &info) { return std::string(info.param.name); });

class CgaCursor : public testing::Test {
  protected:
    void SetUp() override {
        cga = cga_in_mode(3);
        put_cell(cga, 80, 5, 2, 0x20, 0x0E);
        cga.crtc.regs[14] = 0x00;
        cga.crtc.regs[15] = 2 * 80 + 5;
    }
    int dot(int line, uint64_t frame) {
        return colour_dot(sim::scan_cga(cga, frame), 5 * 8 + 4, 16 + line);
    }
    sim::CgaState cga;
};

TEST_F(CgaCursor, ShowsOnTheLinesOfRegistersTenAndEleven) {
    EXPECT_EQ(dot(5, kVisibleFrame), 0);
    EXPECT_EQ(dot(6, kVisibleFrame), 14);
    EXPECT_EQ(dot(7, kVisibleFrame), 14);
}

TEST_F(CgaCursor, BlinksEveryEightFrames) {
    EXPECT_EQ(dot(6, kCursorOffFrame - 1), 14);
    EXPECT_EQ(dot(6, kCursorOffFrame), 0);
    EXPECT_EQ(dot(6, 2 * kCursorOffFrame), 14);
}

TEST_F(CgaCursor, IsSwitchedOffByBitFiveOfRegisterTen) {
    cga.crtc.regs[10] = 0x26;
    EXPECT_EQ(dot(6, kVisibleFrame), 0);
}

TEST_F(CgaCursor, StartAfterEndSplitsTheCursor) {
    cga.crtc.regs[10] = 0x06;
    cga.crtc.regs[11] = 0x01;
    EXPECT_EQ(dot(0, kVisibleFrame), 14);
    EXPECT_EQ(dot(1, kVisibleFrame), 14);
    EXPECT_EQ(dot(3, kVisibleFrame), 0);
    EXPECT_EQ(dot(7, kVisibleFrame), 14);
}

TEST(CgaCrtc, StartAddressPicksTheFirstCharacterShown) {
    sim::CgaState cga = cga_in_mode(3);
    put_cell(cga, 80, 0, 1, 0xDB, 0x0C);
    cga.crtc.regs[13] = 80;
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(colour_dot(p, 0, 0), 12);
}

TEST(CgaCrtc, RowsBeyondTheActiveAreaRunIntoTheBorderAndAreCut) {
    sim::CgaState cga = cga_in_mode(3);
    cga.colour_select = 0x01;
    cga.crtc.regs[6] = 40; // 320 scan lines asked for
    put_cell(cga, 80, 0, 27, 0xDB, 0x0C);
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(colour_dot(p, 0, 216), 12);
    EXPECT_EQ(colour_dot(p, 0, 219), 12);
    EXPECT_EQ(colour_dot(p, -1, 219), 1);
}

TEST(CgaCrtc, FortyColumnClockOverEightyCharactersIsCutAtTheTubeEdge) {
    sim::CgaState cga = cga_in_mode(3);
    cga.mode_control = 0x28;              // 40-column clock, CRTC still at 80 characters
    put_cell(cga, 80, 42, 0, 0xDB, 0x0A); // dots 672..687
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(colour_dot(p, 679, 0), 10);
}

// 80x25 text reprogrammed to 100 rows of 2 scan lines: right-half blocks
// become two pixels a cell, with nothing in the model knowing the mode.
class Cga160x100 : public testing::Test {
  protected:
    void SetUp() override {
        cga = cga_in_mode(3);
        cga.mode_control = 0x09;
        cga.colour_select = 0x00;
        cga.crtc.regs[4] = 0x7F;
        cga.crtc.regs[6] = 0x64;
        cga.crtc.regs[7] = 0x70;
        cga.crtc.regs[9] = 0x01;
        for (int i = 0; i < 8000; ++i) {
            cga.planes[0][2 * i] = 0xDE;
            cga.planes[0][2 * i + 1] = static_cast<uint8_t>(i * 7);
        }
    }
    sim::CgaState cga;
};

TEST_F(Cga160x100, EachCellShowsBackgroundLeftAndForegroundRightOnTwoLines) {
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    for (int row : {0, 1, 50, 99})
        for (int column : {0, 3, 79}) {
            int attr = ((row * 80 + column) * 7) & 0xFF;
            for (int line = 2 * row; line < 2 * row + 2; ++line) {
                EXPECT_EQ(colour_dot(p, column * 8, line), attr >> 4);
                EXPECT_EQ(colour_dot(p, column * 8 + 3, line), attr >> 4);
                EXPECT_EQ(colour_dot(p, column * 8 + 4, line), attr & 15);
                EXPECT_EQ(colour_dot(p, column * 8 + 7, line), attr & 15);
            }
        }
    EXPECT_EQ(colour_dot(p, 0, 200), 0); // border after 100 rows
}

TEST_F(Cga160x100, BlinkBitBackShowsDarkLeftHalvesAndBlinks) {
    cga.mode_control = 0x29;
    put_cell(cga, 80, 0, 0, 0xDE, 0xC5);
    EXPECT_EQ(colour_dot(sim::scan_cga(cga, kVisibleFrame), 0, 0), 4);
    EXPECT_EQ(colour_dot(sim::scan_cga(cga, kVisibleFrame), 4, 0), 5);
    EXPECT_EQ(colour_dot(sim::scan_cga(cga, kTextOffFrame), 4, 0), 4);
}

struct PlaneCase {
    const char *name;
    uint8_t planes; // which planes hold a set dot: blue 1, green 2, red 4, intensity 8
    uint8_t colour_select;
    int expected;
};

class CgaPlanes : public testing::TestWithParam<PlaneCase> {};

TEST_P(CgaPlanes, ColourIsThePlaneBitsAndedWithColourSelect) {
    const PlaneCase &c = GetParam();
    sim::CgaState cga = cga_in_mode(6);
    cga.has_planes = true;
    cga.colour_select = c.colour_select;
    for (int plane = 0; plane < 4; ++plane)
        if (c.planes & (1 << plane))
            cga.planes[plane][0x2000] = 0x80; // dot 0 of scan line 1
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(colour_dot(p, 0, 1), c.expected);
    EXPECT_EQ(colour_dot(p, 1, 1), 0);
    EXPECT_EQ(colour_dot(p, -1, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CgaPlanes,
    testing::Values(PlaneCase{"blue", 0x1, 0x3F, 1}, PlaneCase{"red_blue", 0x5, 0x3F, 5},
                    PlaneCase{"all", 0xF, 0x3F, 15}, PlaneCase{"intensity", 0x8, 0x0F, 8},
                    PlaneCase{"masked_red", 0x5, 0x0B, 1}, PlaneCase{"masked_all", 0xF, 0x06, 6},
                    PlaneCase{"none", 0x0, 0x0F, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CgaPlanes, OutsidePlaneModeOnlyTheFirstPlaneIsShown) {
    sim::CgaState cga = cga_in_mode(4);
    cga.has_planes = true;
    cga.planes[1][0] = 0xFF;
    cga.planes[0][0] = 0x40; // pixel 0 value 1
    sim::IndexedFrame p = sim::scan_cga(cga, kVisibleFrame);
    EXPECT_EQ(colour_dot(p, 0, 0), 11);
    EXPECT_EQ(colour_dot(p, 2, 0), 0);
}

} // namespace
