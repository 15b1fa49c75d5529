// The window's keys that change something other than the picture's place:
// the composite controls' table (shared with the options), the command
// line a restart runs, and the text a copy of the screen gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/composite_controls.h"
#include "host/options.h"
#include "host/restart.h"
#include "host/text_screen.h"
#include "sim/machine.h"
#include "sim_test_helpers.h"

namespace {

using frontend::CompositeControl;

const CompositeControl &control(const char *name) {
    for (const CompositeControl &c : frontend::composite_controls())
        if (std::string(c.name) == name)
            return c;
    throw std::runtime_error(name);
}

frontend::Options parse(std::vector<std::string> words) {
    words.insert(words.begin(), "tavir");
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    return frontend::parse_options(static_cast<int>(argv.size()), argv.data());
}

// The options take each control's whole range and nothing past it, and
// start from the composite monitor's own defaults.
TEST(CompositeControlTable, TheOptionsTakeTheTablesRanges) {
    sim::composite::CompositeSettings defaults;
    for (const CompositeControl &c : frontend::composite_controls()) {
        EXPECT_EQ(frontend::default_value(c), defaults.*c.member) << c.name;
        for (double edge : {c.low, c.high}) {
            frontend::Options options = parse({c.option, frontend::shown_value(edge)});
            EXPECT_EQ(options.monitors.composite.*c.member, edge) << c.option;
        }
        std::string past = frontend::shown_value(c.high + c.step);
        try {
            parse({c.option, past});
            ADD_FAILURE() << c.option << " took " << past;
        } catch (const frontend::RunnerError &error) {
            std::string want = std::string(c.option) + " takes " + c.takes + " from " +
                               frontend::shown_value(c.low) + " to " +
                               frontend::shown_value(c.high) + ", not '" + past + "'";
            EXPECT_EQ(error.what(), want);
        }
    }
}

TEST(CompositeControlTable, StepOnTheirGridAndStopAtTheEnds) {
    struct Case {
        const char *control;
        double from;
        int steps;
        double to;
    } cases[] = {
        {"hue", 0, 1, 5},
        {"hue", 0, -3, -15},
        {"hue", 178, 1, 180}, // clamped at the end of the range
        {"hue", 180, 1, 180},
        {"saturation", 1, 10, 2}, // ten steps of 0.1 land exactly
        {"saturation", 1, -10, 0},
        {"saturation", 0, -1, 0},
        {"saturation", 0.33, 1, 0.4}, // off the grid: to the next point each way
        {"saturation", 0.33, -1, 0.3},
        {"contrast", 4, 1, 4},
        {"brightness", 0, -1, -0.05},
        {"brightness", 0.05, -1, 0}, // back to exactly zero
        {"brightness", -1, -1, -1},
    };
    for (const Case &c : cases) {
        double got = frontend::stepped(control(c.control), c.from, c.steps);
        EXPECT_DOUBLE_EQ(got, c.to) << c.control << " " << c.from << " " << c.steps;
    }
    EXPECT_EQ(frontend::shown_value(frontend::stepped(control("saturation"), 1, 3)), "1.3");
    EXPECT_EQ(frontend::shown_value(frontend::stepped(control("brightness"), 0.05, -1)), "0");
    EXPECT_EQ(frontend::shown_value(-180), "-180");
}

TEST(RestartPreset, IsTheNextThatTheOptionsFit) {
    std::vector<std::string> presets = {"cga", "mda", "cga+mda", "ega"};
    auto all = [](const std::string &, const void *) { return true; };
    auto only_ega = [](const std::string &name, const void *) { return name == "ega"; };
    auto none = [](const std::string &, const void *) { return false; };
    EXPECT_EQ(frontend::next_preset("cga", presets, all, nullptr), "mda");
    EXPECT_EQ(frontend::next_preset("ega", presets, all, nullptr), "cga"); // round to the first
    EXPECT_EQ(frontend::next_preset("cga", presets, only_ega, nullptr), "ega");
    EXPECT_EQ(frontend::next_preset("mda", presets, none, nullptr), "mda");
}

TEST(TextScreen, CodePage437BecomesUtf8) {
    struct Case {
        uint8_t code;
        const char *text;
    } cases[] = {{0x00, " "},      {0x01, "\u263A"}, {0x1F, "\u25BC"}, {'A', "A"},
                 {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0xB1, "\u2592"}, {0xC9, "\u2554"},
                 {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"}};
    for (const Case &c : cases)
        EXPECT_EQ(frontend::cp437_to_utf8(c.code), c.text) << int(c.code);
}

void put_text(sim::Machine &machine, uint32_t base, int columns, int row, int column,
              const std::string &text) {
    for (size_t i = 0; i < text.size(); ++i)
        machine.write_memory(base + 2 * uint32_t(row * columns + column + int(i)),
                             static_cast<uint8_t>(text[i]));
}

TEST(TextScreen, HoldsTheRowsShownWithoutTrailingBlanks) {
    struct Case {
        const char *machine;
        int mode;
        uint32_t base;
        int columns;
    } cases[] = {{"cga", 3, 0xB8000, 80},
                 {"cga", 1, 0xB8000, 40},
                 {"mda", 7, 0xB0000, 80},
                 {"vga", 3, 0xB8000, 80}};
    for (const Case &c : cases) {
        sim::Machine machine(sim::MachineOptions{c.machine});
        sim_tests::set_mode(machine, static_cast<uint8_t>(c.mode));
        put_text(machine, c.base, c.columns, 0, 0, "First \x01");
        put_text(machine, c.base, c.columns, 2, c.columns - 2, "\xC9\xBB");
        frontend::TextScreen screen = frontend::text_screen(machine);
        EXPECT_TRUE(screen.text_mode) << c.machine;
        EXPECT_EQ(screen.columns, c.columns) << c.machine;
        EXPECT_EQ(screen.rows, 25) << c.machine;
        std::string row2 = std::string(c.columns - 2, ' ') + "\u2554\u2557";
        EXPECT_EQ(screen.utf8, "First \u263A\n\n" + row2 + "\n") << c.machine;
    }
}

TEST(TextScreen, HasNoTextInAGraphicsMode) {
    sim::Machine machine(sim::MachineOptions{"cga"});
    sim_tests::set_mode(machine, 4);
    frontend::TextScreen screen = frontend::text_screen(machine);
    EXPECT_FALSE(screen.text_mode);
    EXPECT_EQ(screen.mode, 4);
    EXPECT_EQ(screen.utf8, "");
}

} // namespace
