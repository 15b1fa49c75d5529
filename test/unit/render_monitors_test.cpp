// The monitors of whole machines: which pictures each preset shows, in
// which order, drawn from what the BIOS and the program left in the adapters.
#include <gtest/gtest.h>

#include "render_fixtures.h"
#include "sim/display.h"
#include "sim/machine.h"
#include "sim/monitor/colour_monitor.h"

namespace {

using render_test::colour_dot;
using render_test::mda_dot;

sim::CpuRegisters set_mode(sim::Machine &m, uint8_t mode) {
    sim::CpuRegisters r;
    r.ax = mode;
    m.interrupt(0x10, r);
    return r;
}

struct PresetCase {
    const char *preset;
    std::vector<int> widths; // one per monitor, left to right
};

class MonitorsOfPreset : public testing::TestWithParam<PresetCase> {};

TEST_P(MonitorsOfPreset, ColourMonitorFirstThenMonochrome) {
    sim::MachineOptions options;
    options.preset = GetParam().preset;
    sim::Machine machine(options);
    std::vector<sim::Picture> pictures = sim::render_monitors(machine);
    ASSERT_EQ(pictures.size(), GetParam().widths.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].width, GetParam().widths[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Presets, MonitorsOfPreset,
                         testing::Values(PresetCase{"cga", {sim::kColourWidth}},
                                         PresetCase{"mda", {sim::kMdaWidth}},
                                         PresetCase{"cga+mda", {sim::kColourWidth, sim::kMdaWidth}},
                                         PresetCase{"ega", {sim::kColourWidth}},
                                         PresetCase{"vga", {sim::kColourWidth}},
                                         PresetCase{"cga-planes", {sim::kColourWidth}}),
                         [](const auto &info) {
                             std::string name = info.param.preset;
                             for (char &c : name)
                                 if (c == '+' || c == '-')
                                     c = '_';
                             return name;
                         });

TEST(MonitorsOfMachine, CgaTextWrittenByTheProgramAppears) {
    sim::MachineOptions options;
    options.preset = "cga";
    sim::Machine machine(options);
    set_mode(machine, 3);
    machine.write_memory(0xB8000 + 2 * 81, 0xDB); // row 1, column 1
    machine.write_memory(0xB8000 + 2 * 81 + 1, 0x0C);
    sim::Picture p = sim::render_monitors(machine).at(0);
    EXPECT_EQ(colour_dot(p, 8 + 4, 8 + 3), sim::rgbi_colour(12));
    EXPECT_EQ(colour_dot(p, 4, 3), sim::rgbi_colour(0));
}

TEST(MonitorsOfMachine, MdaTextWrittenByTheProgramAppearsOnTheSecondMonitor) {
    sim::MachineOptions options;
    options.preset = "cga+mda";
    sim::Machine machine(options);
    set_mode(machine, 7);
    machine.write_memory(0xB0000 + 2 * 2, 0xDB); // row 0, column 2
    machine.write_memory(0xB0000 + 2 * 2 + 1, 0x0F);
    std::vector<sim::Picture> pictures = sim::render_monitors(machine);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(mda_dot(pictures[1], 18 + 4, 5),
              sim::phosphor_colour(sim::Phosphor::Green, sim::kMonoBright));
}

TEST(MonitorsOfMachine, VgaMode13hShowsTheDefaultPalette) {
    sim::MachineOptions options;
    options.preset = "vga";
    sim::Machine machine(options);
    set_mode(machine, 0x13);
    machine.write_memory(0xA0000 + 320 * 10 + 5, 44);
    sim::Picture p = sim::render_monitors(machine).at(0);
    EXPECT_EQ(colour_dot(p, 10, 10), sim::vga_default_colour(44));
    EXPECT_EQ(colour_dot(p, 12, 10), sim::rgbi_colour(0));
}

TEST(MonitorsOfMachine, BlinkFollowsTheMachinesFrameClock) {
    sim::MachineOptions options;
    options.preset = "cga";
    sim::Machine machine(options);
    set_mode(machine, 3);
    machine.write_memory(0xB8000, 0xDB);
    machine.write_memory(0xB8001, 0x8E); // blinking yellow
    uint64_t frame = machine.frame_number();
    // Move to the start of the next visible phase, then into the off phase.
    machine.advance_frames(static_cast<uint32_t>(32 - frame % 32));
    EXPECT_EQ(colour_dot(sim::render_monitors(machine).at(0), 3, 3), sim::rgbi_colour(14));
    machine.advance_frames(16);
    EXPECT_EQ(colour_dot(sim::render_monitors(machine).at(0), 3, 3), sim::rgbi_colour(0));
}

// The two adapters of one machine scan at their own rates, and each
// monitor's text blinks every 16 of its own adapter's frames: the MDA's
// 20.07 ms, the CGA's 16.69 ms. In mode 7 the machine counts MDA frames.
TEST(MonitorsOfTwoAdapters, EachBlinksByItsOwnFrames) {
    sim::MachineOptions options;
    options.preset = "cga+mda";
    sim::Machine machine(options);
    set_mode(machine, 3);
    machine.write_memory(0xB8000, 0xDB);
    machine.write_memory(0xB8001, 0x8E); // blinking yellow block
    set_mode(machine, 7);
    machine.write_memory(0xB0000, 0xDB);
    machine.write_memory(0xB0001, 0x8F); // blinking bright block
    uint64_t mda_start = machine.mda_frame_number();
    uint64_t cga_start = machine.colour_frame_number();

    int phases_apart = 0;
    for (uint32_t step = 1; step <= 40; ++step) {
        machine.advance_frames(2);
        uint64_t mda = machine.mda_frame_number(), cga = machine.colour_frame_number();
        ASSERT_EQ(machine.frame_number(), mda);
        ASSERT_EQ(mda - mda_start, 2 * step);
        ASSERT_NEAR(double(cga - cga_start), 2 * step * 20.074 / 16.688, 1.0);
        bool mda_on = (mda / 16) % 2 == 0, cga_on = (cga / 16) % 2 == 0;
        phases_apart += mda_on != cga_on;
        std::vector<sim::Picture> pictures = sim::render_monitors(machine);
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(colour_dot(pictures[0], 3, 3), sim::rgbi_colour(cga_on ? 14 : 0)) << step;
        EXPECT_EQ(
            mda_dot(pictures[1], 3, 3),
            sim::phosphor_colour(sim::Phosphor::Green, mda_on ? sim::kMonoBright : sim::kMonoOff))
            << step;
    }
    EXPECT_GT(phases_apart, 5);
}

} // namespace
