// The MDA monitor model: attribute decoding, underline, the 9th dot column,
// blink and video enable, seen on constructed adapter states.
#include <gtest/gtest.h>

#include "render_fixtures.h"

namespace {

using namespace render_test;
using sim::kMdaBlack;
using sim::kMdaBright;
using sim::kMdaNormal;
using sim::Rgb;

TEST(MdaPicture, HasTheMonitorsFixedSizeAndBlackBorder) {
    sim::MdaState mda = mda_in_mode_7();
    for (int i = 0; i < 2000; ++i)
        put_cell(mda, i % 80, i / 80, 0xDB, 0x0F);
    sim::Picture p = sim::render_mda(mda, 0);
    EXPECT_EQ(p.width, sim::kMdaWidth);
    EXPECT_EQ(p.height, sim::kMdaHeight);
    EXPECT_EQ(mda_dot(p, 0, 0), kMdaBright);
    EXPECT_EQ(mda_dot(p, 719, 349), kMdaBright);
    EXPECT_EQ(mda_dot(p, -1, 0), kMdaBlack);
    EXPECT_EQ(mda_dot(p, 720, 0), kMdaBlack);
    EXPECT_EQ(mda_dot(p, 0, 350), kMdaBlack);
}

struct AttributeCase {
    const char *name;
    uint8_t attr;
    Rgb fg, bg;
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
    sim::Picture p = sim::render_mda(mda, 0);
    EXPECT_EQ(mda_dot(p, 4, 6), c.fg);
    EXPECT_EQ(mda_dot(p, 9 + 4, 6), c.bg);
    EXPECT_EQ(mda_dot(p, 9 + 4, 12), c.bg);
    Rgb line13 = c.underline ? c.fg : c.bg;
    EXPECT_EQ(mda_dot(p, 9 + 0, 13), line13);
    EXPECT_EQ(mda_dot(p, 9 + 8, 13), line13);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, MdaAttribute,
    testing::Values(AttributeCase{"invisible_00", 0x00, kMdaBlack, kMdaBlack, false},
                    AttributeCase{"invisible_08", 0x08, kMdaBlack, kMdaBlack, false},
                    AttributeCase{"invisible_80", 0x80, kMdaBlack, kMdaBlack, false},
                    AttributeCase{"invisible_88", 0x88, kMdaBlack, kMdaBlack, false},
                    AttributeCase{"normal", 0x07, kMdaNormal, kMdaBlack, false},
                    AttributeCase{"bright", 0x0F, kMdaBright, kMdaBlack, false},
                    AttributeCase{"reverse", 0x70, kMdaBlack, kMdaNormal, false},
                    AttributeCase{"underline", 0x01, kMdaNormal, kMdaBlack, true},
                    AttributeCase{"bright_underline", 0x09, kMdaBright, kMdaBlack, true},
                    AttributeCase{"other_background_is_black", 0x17, kMdaNormal, kMdaBlack, false},
                    AttributeCase{"blink_bit_on_phase", 0x87, kMdaNormal, kMdaBlack, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MdaNinthColumn, RepeatsTheEighthDotForLineDrawingCodes) {
    sim::MdaState mda = mda_in_mode_7();
    for (int code = 0xC0; code <= 0xDF; ++code)
        put_cell(mda, code - 0xC0, 0, static_cast<uint8_t>(code), 0x07);
    sim::Picture p = sim::render_mda(mda, 0);
    for (int code = 0xC0; code <= 0xDF; ++code)
        for (int line = 0; line < 14; ++line)
            EXPECT_EQ(mda_dot(p, (code - 0xC0) * 9 + 8, line),
                      mda_dot(p, (code - 0xC0) * 9 + 7, line))
                << std::hex << code << " line " << line;
    EXPECT_EQ(mda_dot(p, (0xDB - 0xC0) * 9 + 8, 0), kMdaNormal);
}

TEST(MdaNinthColumn, IsBackgroundForOtherCodes) {
    int code = glyph_with_right_dot(0x00, 0xC0);
    ASSERT_GE(code, 0) << "no glyph below C0h reaches its 8th column";
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 0, 0, static_cast<uint8_t>(code), 0x70);
    put_cell(mda, 1, 0, static_cast<uint8_t>(code), 0x07);
    sim::Picture p = sim::render_mda(mda, 0);
    for (int line = 0; line < 13; ++line) {
        EXPECT_EQ(mda_dot(p, 8, line), kMdaNormal) << "reverse, line " << line;
        EXPECT_EQ(mda_dot(p, 9 + 8, line), kMdaBlack) << "normal, line " << line;
    }
}

struct BlinkCase {
    const char *name;
    uint8_t mode_control;
    uint8_t attr;
    uint64_t frame;
    Rgb block, line13;
};

class MdaBlink : public testing::TestWithParam<BlinkCase> {};

TEST_P(MdaBlink, BitSevenBlinksOnlyWhenModeControlBitFiveIsSet) {
    const BlinkCase &c = GetParam();
    sim::MdaState mda = mda_in_mode_7();
    mda.mode_control = c.mode_control;
    put_cell(mda, 0, 0, 0xDB, c.attr);
    sim::Picture p = sim::render_mda(mda, c.frame);
    EXPECT_EQ(mda_dot(p, 3, 3), c.block);
    EXPECT_EQ(mda_dot(p, 3, 13), c.line13);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MdaBlink,
    testing::Values(BlinkCase{"on_phase", 0x29, 0x8F, 0, kMdaBright, kMdaBright},
                    BlinkCase{"off_phase", 0x29, 0x8F, 16, kMdaBlack, kMdaBlack},
                    BlinkCase{"off_phase_underline", 0x29, 0x81, 16, kMdaBlack, kMdaBlack},
                    BlinkCase{"on_again", 0x29, 0x8F, 32, kMdaBright, kMdaBright},
                    BlinkCase{"reverse_off_phase", 0x29, 0xF0, 16, kMdaNormal, kMdaNormal},
                    BlinkCase{"reverse_on_phase", 0x29, 0xF0, 0, kMdaBlack, kMdaBlack},
                    BlinkCase{"disabled", 0x09, 0x8F, 16, kMdaBright, kMdaBright},
                    BlinkCase{"no_blink_bit", 0x29, 0x0F, 16, kMdaBright, kMdaBright}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MdaVideoEnable, OffLeavesTheWholeTubeDark) {
    sim::MdaState mda = mda_in_mode_7();
    mda.mode_control = 0x21;
    mda.memory.fill(0xDB);
    sim::Picture p = sim::render_mda(mda, 0);
    EXPECT_EQ(p.width, sim::kMdaWidth);
    for (size_t i = 0; i < p.rgb.size(); ++i)
        ASSERT_EQ(p.rgb[i], 0) << "byte " << i;
}

TEST(MdaCursor, ShowsOnLinesElevenAndTwelveAndHidesWithBitFive) {
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 3, 1, 0x20, 0x07);
    mda.crtc.regs[14] = 0;
    mda.crtc.regs[15] = 80 + 3;
    sim::Picture p = sim::render_mda(mda, 0);
    EXPECT_EQ(mda_dot(p, 3 * 9 + 4, 14 + 10), kMdaBlack);
    EXPECT_EQ(mda_dot(p, 3 * 9 + 4, 14 + 11), kMdaNormal);
    EXPECT_EQ(mda_dot(p, 3 * 9 + 8, 14 + 12), kMdaNormal);
    EXPECT_EQ(mda_dot(sim::render_mda(mda, 8), 3 * 9 + 4, 14 + 11), kMdaBlack);
    mda.crtc.regs[10] = 0x20 | 0x0B;
    EXPECT_EQ(mda_dot(sim::render_mda(mda, 0), 3 * 9 + 4, 14 + 11), kMdaBlack);
}

TEST(MdaCrtc, FollowsTheStartAddressAndTheRowCount) {
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 0, 1, 0xDB, 0x07);
    put_cell(mda, 0, 3, 0xDB, 0x07);
    mda.crtc.regs[13] = 80;
    mda.crtc.regs[6] = 2; // two rows shown
    sim::Picture p = sim::render_mda(mda, 0);
    EXPECT_EQ(mda_dot(p, 0, 0), kMdaNormal);
    EXPECT_EQ(mda_dot(p, 0, 2 * 14), kMdaBlack);
}

} // namespace
