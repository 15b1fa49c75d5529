// The program's start, switches and exit, run in-process through its entry
// routine on a simulated machine.
#include <gtest/gtest.h>

#include "simulated_backend.h"
#include "ui_test_helpers.h"

int tavir_main(int argc, char **argv);

namespace {

using namespace ui_test;

struct ProgramRun {
    int exit_code;
    std::string stderr_text;
};

// Runs the program with the words and keys; reset first, since the program's
// flags live for the whole process.
ProgramRun run_tavir(BoundMachine &m, const std::vector<std::string> &words,
                     const std::vector<uint8_t> &keys = {}) {
    restore_program_data();
    m.keys(keys);
    CommandLine line(words);
    int code = tavir_main(line.argc(), line.argv());
    return {code, m.stderr_text()};
}

class RejectedSwitch : public ::testing::TestWithParam<std::string> {};

TEST_P(RejectedSwitch, ReportsTheWordAndLeavesTheDisplay) {
    BoundMachine m("vga", 3);
    ProgramRun run = run_tavir(m, {GetParam()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.stderr_text, "Unrecognised option: " + GetParam() + "\n");
    EXPECT_TRUE(video_calls(m, 0x00).empty()) << "no mode was set";
    EXPECT_EQ(m.bda(0x49), 3);
}

INSTANTIATE_TEST_SUITE_P(Words, RejectedSwitch,
                         ::testing::Values("/CGA3", "/C", "CGA", "-CGA", "/CGA0x", "/MDA2", "/", "",
                                           "%n%s%x%%", "\x1b[2J\x07", std::string(300, 'W')));

TEST(RejectedSwitchOrder, OnlyTheFirstUnknownWordCounts) {
    {
        BoundMachine m("cga+mda", 3);
        ProgramRun run = run_tavir(m, {"/MDA", "/bad", "/worse"});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.stderr_text, "Unrecognised option: /bad\n");
        EXPECT_TRUE(video_calls(m, 0x00).empty());
    }
    {
        BoundMachine m("cga+mda", 3);
        ProgramRun run = run_tavir(m, {"/bad", "/MDA"});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.stderr_text, "Unrecognised option: /bad\n");
    }
}

TEST(RejectedSwitchOrder, ExtendedModeProbeRunsFirst) {
    BoundMachine m("cga-planes", 3);
    ProgramRun run = run_tavir(m, {"/nope"});
    EXPECT_EQ(run.exit_code, 1);
    bool probed = false;
    for (const auto &event : m.interrupts())
        probed |= event.number == 0x15 && event.in.ax == 0x06FF;
    EXPECT_TRUE(probed);
}

struct ExitCase {
    const char *name;
    const char *preset;
    int start_mode;
    std::vector<std::string> words;
    std::vector<uint8_t> keys;
    uint8_t ui_mode;
};

class ProgramExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, RestoresTheStartModeWithExitCodeZero) {
    const ExitCase &c = GetParam();
    BoundMachine m(c.preset, c.start_mode);
    ProgramRun run = run_tavir(m, c.words, c.keys);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.stderr_text, "");
    auto mode_sets = video_calls(m, 0x00);
    ASSERT_EQ(mode_sets.size(), 2u);
    EXPECT_EQ(sim::lo(mode_sets[0].in.ax), c.ui_mode);
    EXPECT_EQ(sim::lo(mode_sets[1].in.ax), c.start_mode);
    EXPECT_EQ(m.bda(0x49), c.start_mode);
    EXPECT_EQ(simulated::outstanding_heap_blocks(), 0);
}

const std::vector<uint8_t> esc = {0x1B};
const std::vector<uint8_t> exit_item = {0x00, 0x48, 0x0D}; // Up from Help reaches Exit

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramExit,
    ::testing::Values(ExitCase{"EscOnVga", "vga", 3, {}, esc, 0x13},
                      ExitCase{"ExitOnVga", "vga", 3, {}, exit_item, 0x13},
                      ExitCase{"EscOnCga", "cga", 3, {}, esc, 5},
                      ExitCase{"LowerCaseCga0", "vga", 3, {"/cga0"}, esc, 5},
                      ExitCase{"MixedCaseCga2", "vga", 3, {"/Cga2"}, esc, 5},
                      ExitCase{"LowerCaseMda", "cga+mda", 3, {"/mda"}, esc, 7},
                      ExitCase{"MonoStart", "cga+mda", 7, {}, exit_item, 7},
                      ExitCase{"HelpThenExit", "vga", 3, {}, {0x0D, ' ', ' ', 0x1B}, 0x13}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProgramExitOnMda, GivesTheCursorBackBeforeTheModeSet) {
    BoundMachine m("cga+mda", 7);
    ProgramRun run = run_tavir(m, {}, esc);
    EXPECT_EQ(run.exit_code, 0);
    std::vector<sim::LogEvent> shape_and_mode_sets;
    for (const auto &event : m.interrupts())
        if (event.number == 0x10 && (sim::hi(event.in.ax) == 0x01 || sim::hi(event.in.ax) == 0x00))
            shape_and_mode_sets.push_back(event);
    ASSERT_EQ(shape_and_mode_sets.size(), 4u); // UI mode, hide, give back, start mode
    EXPECT_EQ(shape_and_mode_sets[1].in.cx, 0x2B0C);
    EXPECT_EQ(sim::hi(shape_and_mode_sets[2].in.ax), 0x01);
    EXPECT_EQ(shape_and_mode_sets[2].in.cx, 0x0B0C);
    EXPECT_EQ(sim::hi(shape_and_mode_sets[3].in.ax), 0x00);
    EXPECT_EQ(sim::lo(shape_and_mode_sets[3].in.ax), 7);
}

TEST(ProgramMenuLoop, ATestScreenReturnsToTheMenuOnItsEntry) {
    BoundMachine m("vga", 3);
    // "Mode 4", ESC on the test screen, then ESC on the menu that reopens.
    std::vector<uint8_t> keys = {0x00, 0x50, 0x00, 0x50, 0x00, 0x50, 0x00,
                                 0x50, 0x00, 0x50, 0x0D, 0x1B, 0x1B};
    ProgramRun run = run_tavir(m, {}, keys);
    EXPECT_EQ(run.exit_code, 0);
    auto mode_sets = video_calls(m, 0x00);
    ASSERT_GE(mode_sets.size(), 3u);
    bool mode_4_set = false;
    for (const auto &event : mode_sets)
        mode_4_set |= sim::lo(event.in.ax) == 4;
    EXPECT_TRUE(mode_4_set);
    EXPECT_EQ(sim::lo(mode_sets.back().in.ax), 3);
}

std::vector<uint8_t> choose_mode_6_then_leave() {
    std::vector<uint8_t> keys;
    for (int k = 0; k < 7; ++k)
        keys.insert(keys.end(), {0x00, 0x50});
    keys.insert(keys.end(), {0x0D, 0x1B, 0x1B}); // Enter, ESC on the test, ESC on the menu
    return keys;
}

TEST(ProgramMenuLoop, ModeSixTakesItsVariantFromTheOneProbeAtStart) {
    for (const char *preset : {"cga", "cga-planes"}) {
        SCOPED_TRACE(preset);
        BoundMachine m(preset, 3);
        ProgramRun run = run_tavir(m, {}, choose_mode_6_then_leave());
        EXPECT_EQ(run.exit_code, 0);
        int probes = 0;
        for (const auto &event : m.interrupts())
            probes += event.number == 0x15 && event.in.ax == 0x06FF;
        EXPECT_EQ(probes, 1);
        bool plane_mask_written = false;
        for (const auto &event : m.port_writes())
            plane_mask_written |= event.port == 0x3DD;
        EXPECT_EQ(plane_mask_written, std::string(preset) == "cga-planes");
        bool mode_6_set = false;
        for (const auto &event : video_calls(m, 0x00))
            mode_6_set |= sim::lo(event.in.ax) == 6;
        EXPECT_TRUE(mode_6_set);
    }
}

} // namespace
