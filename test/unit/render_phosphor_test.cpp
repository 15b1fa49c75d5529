// The monochrome monitor's phosphor: the MDA's levels keep their indices and
// take the tube's colour only in the RGB stage; the VGA's mode 7 on a colour
// monitor stays grey.
#include <gtest/gtest.h>

#include "render_fixtures.h"
#include "sim/display.h"
#include "sim/machine.h"
#include "sim_test_helpers.h"

namespace {

using namespace render_test;
using sim::Phosphor;

struct PhosphorCase {
    const char *name;
    Phosphor phosphor;
    sim::Rgb normal, bright;
};

class MdaOnPhosphor : public testing::TestWithParam<PhosphorCase> {};

// Reverse video (normal background), a normal and a bright block on the same
// row, drawn through the RGB stage on each tube.
TEST_P(MdaOnPhosphor, ShowsEachLevelInTheTubesColour) {
    const PhosphorCase &c = GetParam();
    sim::MdaState mda = mda_in_mode_7();
    put_cell(mda, 0, 0, 0xDB, 0x07);
    put_cell(mda, 1, 0, 0xDB, 0x0F);
    put_cell(mda, 2, 0, ' ', 0x70);
    sim::IndexedFrame frame = sim::scan_mda(mda, 0);
    sim::Picture p = sim::to_picture(frame, c.phosphor);
    EXPECT_EQ(mda_dot(p, 4, 5), c.normal);
    EXPECT_EQ(mda_dot(p, 9 + 4, 5), c.bright);
    EXPECT_EQ(mda_dot(p, 18 + 4, 5), c.normal);
    EXPECT_EQ(mda_dot(p, 27 + 4, 5), sim::Rgb{});
    EXPECT_EQ(mda_dot(p, -1, 5), sim::Rgb{}); // the border is dark on every tube
}

// Green: P39 at x 0.223 y 0.698, amber: P3 at x 0.523 y 0.469, brought into
// sRGB; the normal level is AAh grey's light.
INSTANTIATE_TEST_SUITE_P(
    Tubes, MdaOnPhosphor,
    testing::Values(PhosphorCase{"green", Phosphor::Green, {0x00, 0xAA, 0x56}, {0x00, 0xFF, 0x84}},
                    PhosphorCase{"amber", Phosphor::Amber, {0xAA, 0x72, 0x00}, {0xFF, 0xAD, 0x00}},
                    PhosphorCase{"white", Phosphor::White, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}}),
    [](const testing::TestParamInfo<PhosphorCase> &info) { return info.param.name; });

// Every dot of a busy MDA frame (all codes and attributes, blinking, cursor)
// becomes its own level's colour on the tube: the phosphor changes colours,
// never which dots are lit.
TEST(MdaOnPhosphor, EveryDotIsItsIndexsColour) {
    sim::MdaState mda = mda_in_mode_7();
    for (int i = 0; i < 2000; ++i)
        put_cell(mda, i % 80, i / 80, static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13));
    sim::IndexedFrame frame = sim::scan_mda(mda, 0);
    ASSERT_EQ(frame.palette, sim::PaletteKind::Phosphor);
    for (Phosphor phosphor : {Phosphor::Green, Phosphor::Amber, Phosphor::White}) {
        sim::Picture p = sim::to_picture(frame, phosphor);
        ASSERT_EQ(p.width, frame.width);
        ASSERT_EQ(p.height, frame.height);
        int wrong = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                wrong += sim::pixel_at(p, x, y) != sim::phosphor_colour(phosphor, frame.at(x, y));
        EXPECT_EQ(wrong, 0) << static_cast<int>(phosphor);
    }
}

// The VGA's mode 7 is a colour monitor's picture: grey whatever tube the
// monochrome monitor has.
TEST(VgaMode7OnColourMonitor, StaysGreyOnEveryPhosphorSetting) {
    sim::Machine machine(sim_tests::machine_options("vga", 7));
    machine.write_memory(0xB0000, 0xDB); // a full block, normal
    machine.write_memory(0xB0001, 0x07);
    machine.write_memory(0xB0002, 0xDB); // and bright
    machine.write_memory(0xB0003, 0x0F);
    std::vector<sim::Picture> first;
    for (Phosphor phosphor : {Phosphor::Green, Phosphor::Amber, Phosphor::White}) {
        sim::MonitorOptions options;
        options.phosphor = phosphor;
        std::vector<sim::Picture> pictures = sim::render_monitors(machine, options);
        ASSERT_EQ(pictures.size(), 1u);
        const sim::Picture &p = pictures[0];
        // Dot 4 of each cell's line 5 (9-dot cells from the left edge, the
        // text 40 lines down in the 480-line frame).
        sim::Rgb normal = sim::pixel_at(p, 4, 40 + 5), bright = sim::pixel_at(p, 9 + 4, 40 + 5);
        EXPECT_TRUE(normal.r == normal.g && normal.g == normal.b && normal.r > 0)
            << static_cast<int>(phosphor);
        EXPECT_TRUE(bright.r == bright.g && bright.g == bright.b && bright.r > normal.r)
            << static_cast<int>(phosphor);
        if (first.empty())
            first = pictures;
        else
            EXPECT_EQ(p.rgb, first[0].rgb) << static_cast<int>(phosphor);
    }
}

} // namespace
