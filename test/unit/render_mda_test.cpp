// The MDA monitor model: attribute decoding, underline, the 9th dot column,
// blink and video enable, seen on constructed adapter states.
#include <gtest/gtest.h>

#include "render_fixtures.h"

namespace {

using namespace render_test;
using sim::kMonoBright;
using sim::kMonoNormal;
using sim::kMonoOff;

TEST(MdaPicture, HasTheMonitorsFixedSizeAndBlackBorder) {
    sim::MdaState mda = mda_in_mode_7();
    for (int i = 0; i < 2000; ++i)
        put_cell(mda, i % 80, i / 80, 0xDB, 0x0F);
    sim::IndexedFrame p = sim::scan_mda(mda, 0);
    EXPECT_EQ(p.width, sim::kMdaWidth);
    EXPECT_EQ(p.height, sim::kMdaHeight);
    EXPECT_EQ(mda_dot(p, 0, 0), sim::kMonoBright);
    EXPECT_EQ(mda_dot(p, 719, 349), sim::kMonoBright);
    EXPECT_EQ(mda_dot(p, -1, 0), sim::kMonoOff);
    EXPECT_EQ(mda_dot(p, 720, 0), sim::kMonoOff);
    EXPECT_EQ(mda_dot(p, 0, 350), sim::kMonoOff);
}

struct AttributeCase {
    const char *name;
    uint8_t attr;
    int fg, bg;
    bool underline;
};

class MdaAttribute : public testing::TestWithParam<AttributeCase> {};

// A full block shows the foreground, a space the background; line 13 of a
// space shows the underline.
TEST_P(MdaAttribute, DecodesToForegroundBackgroundAndUnderline) {
    const AttributeCase &c = GetParam();
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 0, 0, 0xDB, c.attr);
    put_cell(mda, 1, 0, 0x20, c.attr);
    sim::IndexedFrame p = sim::scan_mda(mda, 0);
    EXPECT_EQ(mda_dot(p, 4, 6), c.fg);
    EXPECT_EQ(mda_dot(p, 9 + 4, 6), c.bg);
    EXPECT_EQ(mda_dot(p, 9 + 4, 12), c.bg);
    int line13 = c.underline ? c.fg : c.bg;
    EXPECT_EQ(mda_dot(p, 9 + 0, 13), line13);
    EXPECT_EQ(mda_dot(p, 9 + 8, 13), line13);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, MdaAttribute,
    testing::Values(
        AttributeCase{"invisible_00", 0x00, sim::kMonoOff, sim::kMonoOff, false},
        AttributeCase{"invisible_08", 0x08, sim::kMonoOff, sim::kMonoOff, false},
        AttributeCase{"invisible_80", 0x80, sim::kMonoOff, sim::kMonoOff, false},
        AttributeCase{"invisible_88", 0x88, sim::kMonoOff, sim::kMonoOff, false},
        AttributeCase{"normal", 0x07, sim::kMonoNormal, sim::kMonoOff, false},
        AttributeCase{"bright", 0x0F, sim::kMonoBright, sim::kMonoOff, false},
        AttributeCase{"reverse", 0x70, sim::kMonoOff, sim::kMonoNormal, false},
        AttributeCase{"underline", 0x01, sim::kMonoNormal, sim::kMonoOff, true},
        AttributeCase{"bright_underline", 0x09, sim::kMonoBright, sim::kMonoOff, true},
        AttributeCase{"other_background_is_black", 0x17, sim::kMonoNormal, sim::kMonoOff, false},
        AttributeCase{"blink_bit_on_phase", 0x87, sim::kMonoNormal, sim::kMonoOff, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MdaNinthColumn, RepeatsTheEighthDotForLineDrawingCodes) {
    sim::MdaState mda = mda_in_mode_7();
    for (int code = 0xC0; code <= 0xDF; ++code)
        put_cell(mda, code - 0xC0, 0, static_cast<uint8_t>(code), 0x07);
    sim::IndexedFrame p = sim::scan_mda(mda, 0);
    for (int code = 0xC0; code <= 0xDF; ++code)
        for (int line = 0; line < 14; ++line)
            EXPECT_EQ(mda_dot(p, (code - 0xC0) * 9 + 8, line),
                      mda_dot(p, (code - 0xC0) * 9 + 7, line))
                << std::hex << code << " line " << line;
    EXPECT_EQ(mda_dot(p, (0xDB - 0xC0) * 9 + 8, 0), sim::kMonoNormal);
}

TEST(MdaNinthColumn, IsBackgroundForOtherCodes) {
    int code = glyph_with_right_dot(0x00, 0xC0);
    ASSERT_GE(code, 0) << "no glyph below C0h reaches its 8th column";
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 0, 0, static_cast<uint8_t>(code), 0x70);
    put_cell(mda, 1, 0, static_cast<uint8_t>(code), 0x07);
    sim::IndexedFrame p = sim::scan_mda(mda, 0);
    for (int line = 0; line < 13; ++line) {
        EXPECT_EQ(mda_dot(p, 8, line), sim::kMonoNormal) << "reverse, line " << line;
        EXPECT_EQ(mda_dot(p, 9 + 8, line), sim::kMonoOff) << "normal, line " << line;
    }
}

struct BlinkCase {
    const char *name;
    uint8_t mode_control;
    uint8_t attr;
    uint64_t frame;
    int block, line13;
};

class MdaBlink : public testing::TestWithParam<BlinkCase> {};

TEST_P(MdaBlink, BitSevenBlinksOnlyWhenModeControlBitFiveIsSet) {
    const BlinkCase &c = GetParam();
    sim::MdaState mda = mda_in_mode_7();
    mda.mode_control = c.mode_control;
    put_cell(mda, 0, 0, 0xDB, c.attr);
    sim::IndexedFrame p = sim::scan_mda(mda, c.frame);
    EXPECT_EQ(mda_dot(p, 3, 3), c.block);
    EXPECT_EQ(mda_dot(p, 3, 13), c.line13);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MdaBlink,
    testing::Values(BlinkCase{"on_phase", 0x29, 0x8F, 0, sim::kMonoBright, sim::kMonoBright},
                    BlinkCase{"off_phase", 0x29, 0x8F, 16, sim::kMonoOff, sim::kMonoOff},
                    BlinkCase{"off_phase_underline", 0x29, 0x81, 16, sim::kMonoOff, sim::kMonoOff},
                    BlinkCase{"on_again", 0x29, 0x8F, 32, sim::kMonoBright, sim::kMonoBright},
                    BlinkCase{"reverse_off_phase", 0x29, 0xF0, 16, sim::kMonoNormal,
                              sim::kMonoNormal},
                    BlinkCase{"reverse_on_phase", 0x29, 0xF0, 0, sim::kMonoOff, sim::kMonoOff},
                    BlinkCase{"disabled", 0x09, 0x8F, 16, sim::kMonoBright, sim::kMonoBright},
                    BlinkCase{"no_blink_bit", 0x29, 0x0F, 16, sim::kMonoBright, sim::kMonoBright}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MdaVideoEnable, OffLeavesTheWholeTubeDark) {
    sim::MdaState mda = mda_in_mode_7();
    mda.mode_control = 0x21;
    mda.memory.fill(0xDB);
    sim::IndexedFrame p = sim::scan_mda(mda, 0);
    EXPECT_EQ(p.width, sim::kMdaWidth);
    for (size_t i = 0; i < p.dots.size(); ++i)
        ASSERT_EQ(p.dots[i], 0) << "dot " << i;
}

TEST(MdaCursor, ShowsOnLinesElevenAndTwelveAndHidesWithBitFive) {
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 3, 1, 0x20, 0x07);
    mda.crtc.regs[14] = 0;
    mda.crtc.regs[15] = 80 + 3;
    sim::IndexedFrame p = sim::scan_mda(mda, 0);
    EXPECT_EQ(mda_dot(p, 3 * 9 + 4, 14 + 10), sim::kMonoOff);
    EXPECT_EQ(mda_dot(p, 3 * 9 + 4, 14 + 11), sim::kMonoNormal);
    EXPECT_EQ(mda_dot(p, 3 * 9 + 8, 14 + 12), sim::kMonoNormal);
    EXPECT_EQ(mda_dot(sim::scan_mda(mda, 8), 3 * 9 + 4, 14 + 11), sim::kMonoOff);
    mda.crtc.regs[10] = 0x20 | 0x0B;
    EXPECT_EQ(mda_dot(sim::scan_mda(mda, 0), 3 * 9 + 4, 14 + 11), sim::kMonoOff);
}

TEST(MdaCrtc, FollowsTheStartAddressAndTheRowCount) {
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 0, 1, 0xDB, 0x07);
    put_cell(mda, 0, 3, 0xDB, 0x07);
    mda.crtc.regs[13] = 80;
    mda.crtc.regs[6] = 2; // two rows shown
    sim::IndexedFrame p = sim::scan_mda(mda, 0);
    EXPECT_EQ(mda_dot(p, 0, 0), sim::kMonoNormal);
    EXPECT_EQ(mda_dot(p, 0, 2 * 14), sim::kMonoOff);
}

} // namespace
