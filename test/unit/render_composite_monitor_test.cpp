// The CGA on the composite monitor as a whole machine shows it: which
// pictures each preset gives for each monitor choice, the picture's size and
// line doubling, and the colour burst bit (3D8h bit 2) as the program sets it.
#include <gtest/gtest.h>

#include <algorithm>

#include "render_fixtures.h"
#include "sim/cga/adapter.h"
#include "sim/display.h"
#include "sim/machine.h"
#include "sim/mda/adapter.h"
#include "sim/monitor/colour_monitor.h"
#include "sim_test_helpers.h"

namespace {

using render_test::colour_dot;
using sim::CgaMonitor;

using sim_tests::set_mode;

sim::MonitorOptions on(CgaMonitor monitor) {
    sim::MonitorOptions options;
    options.cga = monitor;
    return options;
}

struct ChoiceCase {
    const char *preset;
    CgaMonitor monitor;
    std::vector<int> widths; // one per picture, left to right
};

class MonitorChoice : public testing::TestWithParam<ChoiceCase> {};

// Only the CGA has the composite output; every other monitor is the same
// picture whatever is chosen.
TEST_P(MonitorChoice, GivesTheCgaItsMonitorsAndLeavesTheOthers) {
    const ChoiceCase &c = GetParam();
    sim::Machine machine(sim::MachineOptions{c.preset});
    std::vector<sim::Picture> pictures = sim::render_monitors(machine, on(c.monitor));
    ASSERT_EQ(pictures.size(), c.widths.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].width, c.widths[i]) << i;
    // The MDA's picture, and the EGA's or VGA's, is the same as ever.
    std::vector<sim::Picture> rgbi = sim::render_monitors(machine);
    if (!sim::cga_state(machine.video_cards()) || sim::mda_state(machine.video_cards())) {
        EXPECT_EQ(pictures.back().rgb, rgbi.back().rgb);
    }
}

constexpr int kC = sim::kColourWidth;
constexpr int kM = sim::kMdaWidth;

INSTANTIATE_TEST_SUITE_P(Presets, MonitorChoice,
                         testing::Values(ChoiceCase{"cga", CgaMonitor::Rgbi, {kC}},
                                         ChoiceCase{"cga", CgaMonitor::Composite, {kC}},
                                         ChoiceCase{"cga", CgaMonitor::Both, {kC, kC}},
                                         ChoiceCase{"cga+mda", CgaMonitor::Both, {kC, kC, kM}},
                                         ChoiceCase{"cga+mda", CgaMonitor::Composite, {kC, kM}},
                                         ChoiceCase{"cga-planes", CgaMonitor::Both, {kC, kC}},
                                         ChoiceCase{"ega", CgaMonitor::Both, {kC}},
                                         ChoiceCase{"vga", CgaMonitor::Composite, {kC}},
                                         ChoiceCase{"mda", CgaMonitor::Both, {kM}}),
                         [](const auto &info) {
                             std::string name = std::string(info.param.preset) + "_" +
                                                monitor_name(info.param.monitor);
                             for (char &c : name)
                                 if (c == '+' || c == '-')
                                     c = '_';
                             return name;
                         });

// Mode 6 with every byte 0CCh: white dots in pairs, 1100 1100 ..., the
// pattern a composite monitor shows as orange.
void fill_mode6_pattern(sim::Machine &machine) {
    set_mode(machine, 6);
    for (uint32_t a = 0; a < 0x4000; ++a)
        machine.write_memory(0xB8000 + a, 0xCC);
}

sim::Rgb mean_active(const sim::Picture &p) {
    long sum[3] = {};
    long n = 0;
    for (int line = 50; line < 150; ++line)
        for (int x = 200; x < 440; ++x) {
            sim::Rgb c = colour_dot(p, x, line);
            sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            ++n;
        }
    return {uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n)};
}

int chroma(sim::Rgb c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

// The same size as the RGBI picture, each scan line shown twice: the same dot
// on the same pixel (colour_dot checks both rows of each line).
TEST(CompositeMonitor, ShowsTheFrameAtTheRgbiPicturesSizeWithLinesDoubled) {
    sim::Machine machine(sim::MachineOptions{"cga"});
    fill_mode6_pattern(machine);
    machine.port_out(0x3D8, 0x1A);
    sim::Picture p = sim::render_monitors(machine, on(CgaMonitor::Composite)).at(0);
    EXPECT_EQ(p.width, sim::kColourWidth);
    EXPECT_EQ(p.height, sim::kColourHeight);
    for (int line : {0, 1, 99, 199})
        for (int x : {0, 1, 2, 3, 320, 639})
            colour_dot(p, x, line);
    // The dot pattern is one colour on the composite monitor, stripes on RGBI.
    sim::Rgb orange = mean_active(p);
    EXPECT_GT(orange.r, orange.g + 30);
    EXPECT_GT(orange.g, orange.b + 30);
    sim::Picture rgbi = sim::render_monitors(machine).at(0);
    EXPECT_EQ(colour_dot(rgbi, 200, 50), sim::rgbi_colour(15));
    EXPECT_EQ(colour_dot(rgbi, 202, 50), sim::rgbi_colour(0));
}

// Bit 2 of 3D8h gates the colour burst: with it set (modes 5 and 6 as the
// BIOS sets them) the monitor's colour killer leaves a grey picture; clear
// (modes 4 and 6 with the bit flipped) the same dots show colour.
TEST(CompositeMonitor, BurstBitTurnsTheColourOnAndOff) {
    struct Case {
        uint8_t mode;
        uint8_t mode_control; // written after the mode set
        bool colour;
    } cases[] = {
        {4, 0x2A, true},  // mode 4 as the BIOS sets it
        {4, 0x2E, false}, // ... with bit 2 set
        {5, 0x2E, false}, // mode 5 as the BIOS sets it
        {5, 0x2A, true},  // ... with bit 2 clear
        {6, 0x1E, false}, // mode 6 as the BIOS sets it
        {6, 0x1A, true},  // ... with bit 2 clear
    };
    for (const Case &c : cases) {
        sim::Machine machine(sim::MachineOptions{"cga"});
        set_mode(machine, c.mode);
        // Two-bit pixels 01 10 11 00 and, in 640x200, a dot pattern with chroma.
        for (uint32_t a = 0; a < 0x4000; ++a)
            machine.write_memory(0xB8000 + a, 0x6C);
        machine.port_out(0x3D8, c.mode_control);
        sim::Picture p = sim::render_monitors(machine, on(CgaMonitor::Composite)).at(0);
        int most = 0;
        for (int line = 0; line < 200; line += 7)
            for (int x = 0; x < 640; ++x)
                most = std::max(most, chroma(colour_dot(p, x, line)));
        if (c.colour)
            EXPECT_GT(most, 60) << "mode " << int(c.mode) << " 3D8h " << int(c.mode_control);
        else
            EXPECT_LE(most, 1) << "mode " << int(c.mode) << " 3D8h " << int(c.mode_control);
    }
}

// The monitor's controls reach the decoder: no saturation, no colour.
TEST(CompositeMonitor, ControlsReachThePicture) {
    sim::Machine machine(sim::MachineOptions{"cga"});
    fill_mode6_pattern(machine);
    machine.port_out(0x3D8, 0x1A);
    sim::MonitorOptions options = on(CgaMonitor::Composite);
    sim::Picture normal = sim::render_monitors(machine, options).at(0);
    options.composite.saturation = 0;
    EXPECT_LE(chroma(mean_active(sim::render_monitors(machine, options).at(0))), 1);
    options.composite.saturation = 1;
    options.composite.brightness = 0.2;
    sim::Rgb brighter = mean_active(sim::render_monitors(machine, options).at(0));
    EXPECT_GT(brighter.g, mean_active(normal).g + 40);
}

} // namespace
