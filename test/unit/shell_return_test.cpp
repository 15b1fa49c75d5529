// Whole runs through every test screen, checked from outside by the soak's
// watcher: after each test screen the UI screen equals a fresh start byte for
// byte, the exit gives back the start mode (without bit 7), the cursor and the
// menu's buffer; and the machine's odd answers (no memory for the menu, every
// plane-probe answer, mode 7 reported on a colour card) end the same way.
#include <gtest/gtest.h>

#include "host/runner.h"
#include "soak/checked_run.h"

namespace {

using soak::RunResult;
using soak::RunSetup;
using soak::StartReport;

// Down to the menu entry from Help, Enter, a few keys the test screen takes,
// ESC back to the menu; and ESC on the menu at the end.
std::vector<uint8_t> through_entries(const std::vector<int> &entries) {
    std::vector<uint8_t> keys;
    int at = 0;
    for (int entry : entries) {
        for (; at < entry; ++at)
            keys.insert(keys.end(), {0x00, 0x50});
        for (; at > entry; --at)
            keys.insert(keys.end(), {0x00, 0x48});
        keys.push_back(0x0D);
        keys.insert(keys.end(), {0x00, 0x3B, 0x00, 0x3C, 0x00, 0x3B, 0x00, 0x3C, 0x1B});
    }
    keys.push_back(0x1B);
    return keys;
}

struct UiCase {
    const char *name;
    const char *preset;
    int start_mode;
    std::vector<std::string> words;
};

const UiCase ui_cases[] = {
    {"MdaFound", "cga+mda", 7, {}},
    {"MdaOnly", "mda", 7, {}},
    {"MdaSwitchOnVga", "vga", 3, {"/MDA"}},
    {"CgaFound", "cga", 3, {}},
    {"CgaSwitchOnVga", "vga", 3, {"/CGA2"}},
    {"Ega", "ega", 3, {}},
    {"Vga", "vga", 3, {}},
};

void PrintTo(const UiCase &c, std::ostream *out) {
    *out << c.name;
}

RunSetup setup_for(const UiCase &c, std::vector<uint8_t> keys) {
    RunSetup setup;
    setup.machine.preset = c.preset;
    setup.machine.start_mode = c.start_mode;
    setup.words = c.words;
    setup.keys = std::move(keys);
    return setup;
}

void expect_clean(const RunSetup &setup, const RunResult &result, long compared) {
    EXPECT_EQ(result.end, RunResult::End::Exit) << soak::describe(setup);
    EXPECT_EQ(result.exit_code, 0);
    if (compared >= 0) {
        EXPECT_EQ(result.screens_compared, compared) << soak::describe(setup);
    }
    for (const std::string &fault : result.faults)
        ADD_FAILURE() << soak::describe(setup) << ": " << fault;
}

class ReturnToMenu : public testing::TestWithParam<UiCase> {};

// All the test screens in one run, in an order that puts each after others:
// the UI screen is compared with the fresh one after every one of them.
TEST_P(ReturnToMenu, EveryTestScreenLeavesTheUiScreenAsAFreshStart) {
    RunSetup setup = setup_for(GetParam(), through_entries({5, 8, 1, 7, 6, 2, 3, 4}));
    expect_clean(setup, soak::checked_run(setup), 8);
}

// A BIOS that reports the start mode with bit 7 (memory kept): the exit mode
// set clears the screen, so it goes without bit 7. (Reported on the MDA, the
// mode is no longer 7 and the UI goes to the colour side.)
TEST_P(ReturnToMenu, AStartModeWithBitSevenIsSetBackWithout) {
    RunSetup setup = setup_for(GetParam(), through_entries({5}));
    setup.report = StartReport::KeptMemory;
    expect_clean(setup, soak::checked_run(setup), -1);
}

// No memory for the menu's save buffer, at its first opening or at every one.
TEST_P(ReturnToMenu, AMenuWithoutItsSaveBufferStillWorks) {
    for (long refused : {1L, -1L}) {
        SCOPED_TRACE("refused requests " + std::to_string(refused));
        RunSetup setup = setup_for(GetParam(), through_entries({6, 8}));
        setup.refused_heap_requests = refused;
        RunResult result = soak::checked_run(setup);
        expect_clean(setup, result, 2);
        EXPECT_EQ(result.menus_opened, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(UiScreens, ReturnToMenu, testing::ValuesIn(ui_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every plane-probe answer and port 37Ah value on every machine the runner
// builds: a run through the Mode 6 screen, the one that takes the probe's
// result, ends (the port-read bound would end one stuck on a 3DAh that never
// retraces), and the runner refuses exactly the answers that give the plane
// hardware to a machine with no CGA.
TEST(ProbeAnswers, NoMachineTheRunnerBuildsLeavesAWaitWithoutEnd) {
    // Port 37Ah is read only after a successful INT 15h answer.
    const std::vector<int> port_values[] = {
        {-1, 0x1F, 0x20}, {-1}, {-1}, {-1, 0x00, 0x1F, 0x20, 0xFF}};
    int refused = 0, ran = 0;
    for (const std::string &preset : sim::Machine::preset_names())
        for (int probe = 0; probe < 4; ++probe)
            for (int value : port_values[probe]) {
                RunSetup setup;
                setup.machine.preset = preset;
                setup.machine.plane_probe = sim::PlaneProbeAnswer(probe);
                setup.machine.plane_status_value = value;
                setup.keys = through_entries({7});
                bool has_cga = preset.rfind("cga", 0) == 0;
                bool finds_planes = probe == 3 && value >= 0 && (value & 0x20);
                bool refuse = !frontend::impossible_machine(setup.machine).empty();
                EXPECT_EQ(refuse, finds_planes && !has_cga) << soak::describe(setup);
                if (refuse) {
                    // Run anyway once: the wait the runner spares the user is real.
                    if (refused++ == 0) {
                        EXPECT_EQ(soak::checked_run(setup).end, RunResult::End::PortReadLimit);
                    }
                    continue;
                }
                ++ran;
                expect_clean(setup, soak::checked_run(setup), -1);
            }
    EXPECT_EQ(refused, 3 * 2); // mda, ega, vga; 20h and FFh
    EXPECT_GT(ran, 0);
}

// A BIOS that reports mode 7 while a colour card shows the screen: the UI
// goes to the MDA's window, which nothing may answer, and every test screen
// still comes back and the run ends as usual.
TEST(MonoReportedOnColour, EveryTestScreenStillEndsTheRunCleanly) {
    for (const char *preset : {"cga", "ega", "vga", "cga-planes", "cga+mda"}) {
        RunSetup setup;
        setup.machine.preset = preset;
        setup.machine.start_mode = 3;
        setup.report = StartReport::MonoOnColour;
        setup.keys = through_entries({1, 2, 3, 4, 5, 6, 7, 8});
        expect_clean(setup, soak::checked_run(setup), -1);
    }
}

} // namespace
