// What the window shows around the picture, worked out without a window:
// the title from the machine's state, where each monitor goes at a window
// size, and which keys the window keeps for itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "host/settings_file.h"
#include "host/window_commands.h"
#include "host/window_layout.h"
#include "host/window_settings.h"
#include "host/window_title.h"
#include "sim/machine.h"
#include "sim_test_helpers.h"

namespace frontend {
void PrintTo(const ScreenRect &r, std::ostream *out) {
    *out << r.w << "x" << r.h << " at " << r.x << "," << r.y;
}
} // namespace frontend

namespace {

using frontend::HostKey;
using frontend::HostKeyPress;
using frontend::WindowCommand;

using sim_tests::set_mode;

std::string title_of(sim::Machine &machine) {
    return frontend::format_title("tavir", frontend::screen_facts(machine));
}

struct TitleCase {
    const char *machine;
    uint8_t mode;
    const char *title;
};

class WindowTitle : public testing::TestWithParam<TitleCase> {};

// The frame rates follow from the adapters' clocks and the BIOS's CRT
// controller tables: the CGA's 262 lines of 912 dots at 14.318 MHz, the
// MDA's 370 lines of 882 dots at 16.257 MHz, the VGA's 449 lines of 31.8 us.
TEST_P(WindowTitle, TellsWhatTheMonitorsShowAfterAModeSet) {
    sim::Machine machine(sim::MachineOptions{GetParam().machine});
    set_mode(machine, GetParam().mode);
    EXPECT_EQ(title_of(machine), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, WindowTitle,
    testing::Values(
        TitleCase{"cga", 3, "tavir - cga - mode 03h - 3D8h 29h 3D9h 30h - CGA RGBI - 59.92 Hz"},
        TitleCase{"cga", 4, "tavir - cga - mode 04h - 3D8h 2Ah 3D9h 30h - CGA RGBI - 59.92 Hz"},
        TitleCase{"cga", 6, "tavir - cga - mode 06h - 3D8h 1Eh 3D9h 3Fh - CGA RGBI - 59.92 Hz"},
        TitleCase{"cga+mda", 7,
                  "tavir - cga+mda - mode 07h - 3D8h 29h 3D9h 30h - 3B8h 29h - CGA RGBI + MDA "
                  "mono - 49.82 Hz"},
        TitleCase{"cga+mda", 1,
                  "tavir - cga+mda - mode 01h - 3D8h 28h 3D9h 30h - 3B8h 00h - CGA RGBI + MDA "
                  "mono - 59.92 Hz"},
        TitleCase{"mda", 7, "tavir - mda - mode 07h - 3B8h 29h - MDA mono - 49.82 Hz"},
        TitleCase{"vga", 0x13, "tavir - vga - mode 13h - VGA colour - 70.09 Hz"},
        TitleCase{"ega", 5, "tavir - ega - mode 05h - EGA colour - 59.92 Hz"}),
    [](const auto &info) {
        std::string name = std::string(info.param.machine) + "_mode" +
                           std::to_string(static_cast<int>(info.param.mode));
        for (char &c : name)
            if (c == '+')
                c = '_';
        return name;
    });

// The title follows the registers as the program writes them, not the BIOS's
// record of them: the register editor's flips and a reprogrammed frame.
TEST(WindowTitleChanges, FollowTheRegistersAsTheProgramWritesThem) {
    sim::Machine machine(sim::MachineOptions{"cga"});
    set_mode(machine, 3);
    machine.port_out(0x3D8, 0x09); // blink off
    machine.port_out(0x3D9, 0x04);
    EXPECT_EQ(title_of(machine),
              "tavir - cga - mode 03h - 3D8h 09h 3D9h 04h - CGA RGBI - 59.92 Hz");
    // Vertical total adjust from 6 to 0 lines: 256 lines a frame.
    machine.port_out(0x3D4, 5);
    machine.port_out(0x3D5, 0);
    EXPECT_EQ(title_of(machine),
              "tavir - cga - mode 03h - 3D8h 09h 3D9h 04h - CGA RGBI - 61.33 Hz");
    // 40-column character clock: half the rate of characters.
    machine.port_out(0x3D8, 0x08);
    EXPECT_EQ(title_of(machine),
              "tavir - cga - mode 03h - 3D8h 08h 3D9h 04h - CGA RGBI - 30.66 Hz");
}

// The CGA's monitor as the window's key chooses it, named in the title; the
// other adapters have one monitor each whatever is chosen.
TEST(WindowTitleMonitors, NameTheCgaMonitorChosen) {
    struct Case {
        const char *machine;
        sim::CgaMonitor monitor;
        const char *monitors;
    } cases[] = {
        {"cga", sim::CgaMonitor::Rgbi, " - CGA RGBI - "},
        {"cga", sim::CgaMonitor::Composite, " - CGA composite - "},
        {"cga", sim::CgaMonitor::Both, " - CGA RGBI + CGA composite - "},
        {"cga+mda", sim::CgaMonitor::Both, " - CGA RGBI + CGA composite + MDA mono - "},
        {"cga+mda", sim::CgaMonitor::Composite, " - CGA composite + MDA mono - "},
        {"ega", sim::CgaMonitor::Composite, " - EGA colour - "},
        {"vga", sim::CgaMonitor::Both, " - VGA colour - "},
        {"mda", sim::CgaMonitor::Composite, " - MDA mono - "},
    };
    for (const Case &c : cases) {
        sim::Machine machine(sim::MachineOptions{c.machine});
        std::string title =
            frontend::format_title("tavir", frontend::screen_facts(machine, c.monitor));
        EXPECT_NE(title.find(c.monitors), std::string::npos) << c.machine << ": " << title;
    }
}

TEST(WindowMonitorKey, StepsRgbiCompositeBothAndBack) {
    sim::CgaMonitor m = sim::CgaMonitor::Rgbi;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(sim::monitor_name(m));
        m = sim::next_monitor(m);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"rgbi", "composite", "both", "rgbi"}));
}

// ---------------------------------------------------------------------------

// A colour monitor's 720 dots by 240 scan lines (each drawn twice in the
// picture) and the monochrome monitor's 752 by 374.
frontend::PictureSize colour{720, 240};
frontend::PictureSize mono{752, 374};

struct LayoutCase {
    const char *name;
    int width, height;
    std::vector<frontend::PictureSize> pictures;
    bool smooth;
    std::vector<frontend::ScreenRect> screens;
    std::vector<int> line_scales;
    bool every_dot = true;
};

class WindowLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayout, PlacesEachMonitorOnA4To3Screen) {
    const LayoutCase &c = GetParam();
    auto placements = frontend::place_monitors(c.width, c.height, c.pictures, c.smooth);
    ASSERT_EQ(placements.size(), c.screens.size());
    for (size_t i = 0; i < placements.size(); ++i) {
        EXPECT_EQ(placements[i].screen, c.screens[i]) << "monitor " << i;
        EXPECT_EQ(placements[i].line_scale, c.line_scales[i]) << "monitor " << i;
        EXPECT_EQ(placements[i].screen.w, placements[i].screen.h * 4 / 3) << "monitor " << i;
    }
    if (!c.smooth) {
        EXPECT_EQ(frontend::every_dot_shown(placements, c.pictures), c.every_dot);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowLayout,
    testing::Values(
        // Three times the 240 lines is the first whole scale at which the
        // 720 dots get a pixel each (960 across).
        LayoutCase{"dot_exact", 960, 720, {colour}, false, {{0, 0, 960, 720}}, {3}},
        // Full HD: four times (960 rows), not the 1080 that would fit.
        LayoutCase{"full_hd", 1920, 1080, {colour}, false, {{320, 60, 1280, 960}}, {4}},
        // A wide window is limited by its height, a tall one by its width.
        LayoutCase{"tall", 1300, 2000, {colour}, false, {{10, 520, 1280, 960}}, {4}},
        // Below three times, the largest whole scale that fits, letterboxed:
        // every scan line keeps as many rows, and dots are lost across.
        LayoutCase{"below_dot_exact", 720, 540, {colour}, false, {{40, 30, 640, 480}}, {2}, false},
        LayoutCase{"wide_and_low", 1500, 700, {colour}, false, {{430, 110, 640, 480}}, {2}, false},
        LayoutCase{"small", 400, 300, {colour}, false, {{40, 30, 320, 240}}, {1}, false},
        // Lower than the scan lines: only then is the picture shrunk.
        LayoutCase{
            "lower_than_the_lines", 300, 200, {colour}, false, {{17, 0, 266, 200}}, {0}, false},
        // Smooth scaling fills the height.
        LayoutCase{"smooth", 1920, 1080, {colour}, true, {{240, 0, 1440, 1080}}, {0}},
        // Two monitors side by side with the gap, each at its own scale: the
        // MDA's 374 lines twice, the CGA's 240 three times.
        LayoutCase{"two_monitors",
                   1965,
                   748,
                   {colour, mono},
                   false,
                   {{0, 14, 960, 720}, {968, 0, 997, 748}},
                   {3, 2}},
        // Too narrow for both at their dot-exact scales: each at the largest
        // whole scale that lets them stand side by side.
        LayoutCase{"two_monitors_narrow",
                   1280,
                   1024,
                   {colour, mono},
                   false,
                   {{67, 272, 640, 480}, {715, 325, 498, 374}},
                   {2, 1},
                   false},
        // The gap gives way before a scale does: two CGA monitors twice.
        LayoutCase{"gap_gives_way",
                   1280,
                   1024,
                   {colour, colour},
                   false,
                   {{0, 272, 640, 480}, {640, 272, 640, 480}},
                   {2, 2},
                   false},
        LayoutCase{"no_window", 0, 0, {colour}, false, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The size the window opens at, on a desktop of a given usable size.
struct OpeningCase {
    const char *name;
    std::vector<frontend::PictureSize> pictures;
    int scale;
    frontend::ScreenRect usable;
    frontend::WindowSize size;
    int scale_kept;
};

class WindowOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(WindowOpening, ShowsEveryDotInsideTheDesktop) {
    const OpeningCase &c = GetParam();
    frontend::FittedSize fitted = frontend::fitted_window_size(c.pictures, c.scale, c.usable);
    EXPECT_EQ(fitted.size, c.size);
    EXPECT_EQ(fitted.scale, c.scale_kept);
    // The layout at that size is the one the window draws.
    auto placements = frontend::place_monitors(c.size.w, c.size.h, c.pictures, false);
    for (size_t i = 0; i < placements.size(); ++i)
        if (c.scale_kept > 0) {
            EXPECT_GE(placements[i].screen.w, c.pictures[i].dots) << "monitor " << i;
        }
    // The screens fill the window across, the gaps between them included.
    ASSERT_FALSE(placements.empty());
    EXPECT_EQ(placements.front().screen.x, 0);
    EXPECT_EQ(placements.back().screen.x + placements.back().screen.w, c.size.w);
}

frontend::ScreenRect desktop{0, 0, 2560, 1600};
frontend::ScreenRect small_desktop{0, 28, 1280, 996};

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowOpening,
    testing::Values(
        OpeningCase{"mda", {mono}, 1, desktop, {997, 748}, 1},
        OpeningCase{"cga", {colour}, 1, desktop, {960, 720}, 1},
        OpeningCase{"cga_scale_2", {colour}, 2, desktop, {1920, 1440}, 2},
        OpeningCase{"cga_both", {colour, colour}, 1, desktop, {1928, 720}, 1},
        OpeningCase{"cga_and_mda", {colour, mono}, 1, desktop, {1965, 748}, 1},
        // --scale 3 would be 2880 rows: brought down to the 2 that fits.
        OpeningCase{"scale_too_large", {colour}, 3, desktop, {1920, 1440}, 2},
        // Not even once fits: the largest whole-scale layout that does.
        OpeningCase{"cga_and_mda_small", {colour, mono}, 1, small_desktop, {1146, 480}, 0},
        OpeningCase{"cga_both_small", {colour, colour}, 1, small_desktop, {1280, 480}, 0},
        OpeningCase{"unknown_desktop", {colour}, 4, {}, {3840, 2880}, 4}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WindowPlace, MovesBackInsideTheDesktopWithoutResizing) {
    frontend::ScreenRect usable{0, 28, 1600, 872};
    struct Case {
        frontend::ScreenRect window, moved;
    } cases[] = {
        {{441, 100, 960, 720}, {441, 100, 960, 720}}, // inside: stays
        {{441, 100, 1928, 720}, {0, 100, 1928, 720}}, // wider than the desktop: at its left
        {{900, 100, 960, 720}, {640, 100, 960, 720}}, // past the right edge
        {{-50, 500, 960, 720}, {0, 180, 960, 720}},   // past the left and the bottom
        {{10, 0, 960, 720}, {10, 28, 960, 720}},      // under the top panel
    };
    for (const Case &c : cases)
        EXPECT_EQ(frontend::kept_inside(c.window, usable), c.moved);
}

// ---------------------------------------------------------------------------

struct CommandCase {
    const char *name;
    HostKeyPress press;
    WindowCommand command;
};

class WindowKeys : public testing::TestWithParam<CommandCase> {};

TEST_P(WindowKeys, AreKeptFromTheProgramOrPassedOn) {
    EXPECT_EQ(frontend::window_command(GetParam().press), GetParam().command);
}

HostKeyPress key(HostKey k, bool shift = false, bool ctrl = false, bool alt = false) {
    return {k, 0, shift, ctrl, alt};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowKeys,
    testing::Values(
        CommandCase{"f12", key(HostKey::F12), WindowCommand::Screenshot},
        CommandCase{"ctrl_f5", key(HostKey::F5, false, true), WindowCommand::Screenshot},
        CommandCase{"alt_enter", key(HostKey::Enter, false, false, true),
                    WindowCommand::ToggleFullScreen},
        CommandCase{"f11", key(HostKey::F11), WindowCommand::NextMonitor},
        CommandCase{"ctrl_f1", key(HostKey::F1, false, true), WindowCommand::ToggleKeyList},
        CommandCase{"ctrl_f2", key(HostKey::F2, false, true), WindowCommand::Restart},
        CommandCase{"ctrl_f3", key(HostKey::F3, false, true), WindowCommand::RestartNextPreset},
        CommandCase{"ctrl_f4", key(HostKey::F4, false, true), WindowCommand::CopyText},
        CommandCase{"ctrl_f6", key(HostKey::F6, false, true), WindowCommand::Recording},
        CommandCase{"ctrl_f7", key(HostKey::F7, false, true), WindowCommand::NextControl},
        CommandCase{"ctrl_f8", key(HostKey::F8, false, true), WindowCommand::LowerControl},
        CommandCase{"ctrl_f9", key(HostKey::F9, false, true), WindowCommand::RaiseControl},
        CommandCase{"ctrl_f11", key(HostKey::F11, false, true), WindowCommand::SaveChoices},
        CommandCase{"pause", key(HostKey::Pause), WindowCommand::Pause},
        // The program's own: plain and otherwise modified function keys.
        CommandCase{"f1", key(HostKey::F1), WindowCommand::None},
        CommandCase{"alt_f2", key(HostKey::F2, false, false, true), WindowCommand::None},
        CommandCase{"ctrl_shift_f3", key(HostKey::F3, true, true), WindowCommand::None},
        CommandCase{"ctrl_f10", key(HostKey::F10, false, true), WindowCommand::None},
        // Everything else is the program's, modified forms of these included.
        CommandCase{"f5", key(HostKey::F5), WindowCommand::None},
        CommandCase{"shift_f12", key(HostKey::F12, true), WindowCommand::None},
        CommandCase{"ctrl_alt_f5", key(HostKey::F5, false, true, true), WindowCommand::None},
        CommandCase{"enter", key(HostKey::Enter), WindowCommand::None},
        CommandCase{"ctrl_enter", key(HostKey::Enter, false, true), WindowCommand::None},
        CommandCase{"shift_f11", key(HostKey::F11, true), WindowCommand::None},
        CommandCase{"f10", key(HostKey::F10), WindowCommand::None},
        CommandCase{"alt_e", {HostKey::Character, 'e', false, false, true}, WindowCommand::None}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenshotNames, AreNumberedFromOneAndSkipFilesThatExist) {
    std::set<std::string> present;
    auto exists = [&](const std::string &name) { return present.count(name) > 0; };
    EXPECT_EQ(frontend::next_screenshot_name("tavir", exists), "tavir-0001.png");
    present = {"tavir-0001.png", "tavir-0002.png", "tavir-0004.png", "monochart-0003.png"};
    EXPECT_EQ(frontend::next_screenshot_name("tavir", exists), "tavir-0003.png");
    EXPECT_EQ(frontend::next_screenshot_name("monochart", exists), "monochart-0001.png");
}

} // namespace

namespace {

// Ctrl+F11's choices, written to a settings file and read back as the next
// run reads it: what the window shows now, the CGA's only where one is.
TEST(WindowChoices, AreSavedAsTheSettingsTheNextRunReads) {
    frontend::WindowOptions options;
    options.scale = 2;
    options.monitors.cga = sim::CgaMonitor::Both;
    options.monitors.phosphor = sim::Phosphor::Amber;
    options.monitors.composite.hue = -15;
    // The file's own lines stay in their places, its options take the new
    // values, and those it lacked follow; where the machine has no CGA, the
    // file's --monitor stays as it was.
    struct Case {
        bool has_cga;
        std::vector<std::string> lines;
    } cases[] = {
        {true,
         {"# mine", "--monitor both", "--phosphor amber", "--scale 2", "--composite-hue -15",
          "--composite-saturation 1", "--composite-contrast 1", "--composite-brightness 0"}},
        {false, {"# mine", "--monitor composite", "--phosphor amber", "--scale 2"}},
    };
    for (const Case &c : cases) {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("window-choices-" + std::to_string(::getpid()) + (c.has_cga ? "-cga" : "") + ".conf");
        {
            std::ofstream out(path);
            out << "# mine\n--monitor composite\n--phosphor green\n";
        }
        EXPECT_EQ(
            frontend::save_settings(frontend::window_choices(options, c.has_cga), path.string()),
            "");
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::filesystem::remove(path);
        EXPECT_EQ(lines, c.lines) << (c.has_cga ? "cga" : "no cga");
    }
}

} // namespace
