// Display detection and the UI screen set-up on each kind of machine.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "shell/switches.h"
#include "ui_test_helpers.h"

namespace {

using namespace ui_test;

struct SetUpCase {
    const char *name;
    const char *preset;
    int start_mode;
    bool multiplex_answers;
    std::vector<std::string> switches;
    uint8_t ui_mode;
    int palette; // BL of the palette call, -1 for none
};

class UiScreenSetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(UiScreenSetUp, ChoosesTheModeAndPalette) {
    const SetUpCase &c = GetParam();
    sim::MachineOptions options;
    options.preset = c.preset;
    options.start_mode = c.start_mode;
    options.multiplex_answers = c.multiplex_answers;
    BoundMachine m(options);
    restore_program_data();
    CommandLine words(c.switches);
    ASSERT_EQ(apply_switches(words.argc() - 1, words.argv() + 1), 0);

    EXPECT_EQ(init_ui_screen(), c.start_mode) << "returns the mode found";
    auto mode_sets = video_calls(m, 0x00);
    ASSERT_EQ(mode_sets.size(), 1u);
    EXPECT_EQ(sim::lo(mode_sets[0].in.ax), c.ui_mode);
    auto palette_calls = video_calls(m, 0x0B);
    if (c.palette < 0) {
        EXPECT_TRUE(palette_calls.empty());
    } else {
        ASSERT_EQ(palette_calls.size(), 1u);
        EXPECT_EQ(palette_calls[0].in.bx, 0x0100 | c.palette);
        EXPECT_EQ(sim::lo(palette_calls[0].in.ax), 0x00);
    }
    EXPECT_EQ(video_calls(m, 0x01).empty(), c.ui_mode != 7) << "cursor set only on the MDA";
}

INSTANTIATE_TEST_SUITE_P(
    Machines, UiScreenSetUp,
    ::testing::Values(
        SetUpCase{"VgaAlone", "vga", 3, false, {}, 0x13, -1},
        SetUpCase{"VgaWithCga2", "vga", 3, false, {"/CGA2"}, 5, 2},
        SetUpCase{"EgaAlone", "ega", 3, false, {}, 5, 1},
        SetUpCase{"CgaAlone", "cga", 3, false, {}, 5, 1},
        SetUpCase{"CgaWithCga0", "cga", 3, false, {"/cga0"}, 5, 0},
        SetUpCase{"TwoAdaptersFromMode7", "cga+mda", 7, false, {}, 7, -1},
        SetUpCase{"TwoAdaptersFromMode3", "cga+mda", 3, false, {}, 5, 1},
        SetUpCase{"TwoAdaptersFromMode7WithCga", "cga+mda", 7, false, {"/CGA"}, 7, -1},
        SetUpCase{"MdaSwitchOnColourMachine", "cga+mda", 3, false, {"/MDA"}, 7, -1},
        SetUpCase{"MdaAlone", "mda", 7, false, {}, 7, -1},
        SetUpCase{"Cga2ThenCgaKeepsPalette2", "vga", 3, false, {"/CGA2", "/CGA"}, 5, 2},
        SetUpCase{"Cga0ThenCga1", "vga", 3, false, {"/CGA0", "/CGA1"}, 5, 1},
        SetUpCase{"CgaThenMda", "cga+mda", 3, false, {"/CGA", "/MDA"}, 7, -1},
        SetUpCase{"MdaThenCga", "cga+mda", 3, false, {"/Mda", "/Cga2"}, 7, -1},
        SetUpCase{"MultiplexAnswerOnVgaFromMode3", "vga", 3, true, {}, 5, 1},
        SetUpCase{"MultiplexAnswerFromMode7", "cga+mda", 7, true, {}, 7, -1}),
    [](const auto &info) { return std::string(info.param.name); });

std::vector<sim::LogEvent> calls_with_ah(const BoundMachine &m, uint8_t number, uint8_t ah) {
    std::vector<sim::LogEvent> out;
    for (const auto &event : m.interrupts())
        if (event.number == number && sim::hi(event.in.ax) == ah)
            out.push_back(event);
    return out;
}

TEST(DetectAdapter, PassesOneRegisterRecordThroughTheCalls) {
    BoundMachine m("ega", 3);
    restore_program_data();
    EXPECT_EQ(detect_adapter(), Ega);
    auto calls = m.interrupts();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].number, 0x2F);
    EXPECT_EQ(calls[0].in.ax, 0x12FF);
    EXPECT_EQ(calls[0].in.bx, 0x0006);
    EXPECT_EQ(calls[0].in.cx, 0x0000);
    EXPECT_EQ(calls[0].in.dx, 0x0000);

    EXPECT_EQ(calls[1].number, 0x10);
    EXPECT_EQ(calls[1].in.ax, 0x1200);
    EXPECT_EQ(sim::lo(calls[1].in.bx), 0x32);
    EXPECT_EQ(sim::hi(calls[1].in.bx), sim::hi(calls[0].out.bx));
    EXPECT_EQ(calls[1].in.cx, calls[0].out.cx);

    // The EGA call: AH and BL set, everything else as the addressing call left it.
    EXPECT_EQ(calls[2].number, 0x10);
    EXPECT_EQ(sim::hi(calls[2].in.ax), 0x12);
    EXPECT_EQ(sim::lo(calls[2].in.ax), sim::lo(calls[1].out.ax));
    EXPECT_EQ(sim::lo(calls[2].in.bx), 0x10);
    EXPECT_EQ(sim::hi(calls[2].in.bx), sim::hi(calls[1].out.bx));
    EXPECT_EQ(calls[2].in.cx, calls[1].out.cx);
    EXPECT_EQ(calls[2].in.dx, calls[1].out.dx);
}

TEST(DetectAdapter, ResultOnEachMachine) {
    struct {
        const char *preset;
        int start_mode;
        bool multiplex;
        AdapterKind kind;
    } cases[] = {{"vga", 3, false, Vga},  {"ega", 3, false, Ega},      {"cga", 3, false, Cga},
                 {"mda", 7, false, Mono}, {"cga+mda", 7, false, Mono}, {"cga+mda", 3, false, Cga},
                 {"vga", 3, true, Cga},   {"cga+mda", 7, true, Mono}};
    for (const auto &c : cases) {
        sim::MachineOptions options;
        options.preset = c.preset;
        options.start_mode = c.start_mode;
        options.multiplex_answers = c.multiplex;
        BoundMachine m(options);
        EXPECT_EQ(detect_adapter(), c.kind) << c.preset << " mode " << c.start_mode;
        bool asked_ega_vga = !calls_with_ah(m, 0x10, 0x12).empty();
        EXPECT_EQ(asked_ega_vga, !c.multiplex) << c.preset;
    }
}

TEST(InitUiScreen, VgaClearedToLightGreyAboveTheTitleBar) {
    BoundMachine m("vga", 3);
    restore_program_data();
    init_ui_screen();
    auto memory = m.bytes_at(0xA000, 0, 64000);
    for (size_t k = 0; k < 64000; ++k) {
        bool in_title_bar = k / 320 >= 176 && k / 320 < 184;
        if (!in_title_bar) {
            ASSERT_EQ(memory[k], 29) << "byte " << k;
        }
    }
    EXPECT_TRUE(vga_cell_shows(m, 0, 22, 'C', 15, 0));
}

TEST(InitUiScreen, CgaClearedToPixelValueThreeInBothBanks) {
    BoundMachine m("cga", 3);
    restore_program_data();
    init_ui_screen();
    for (int y = 0; y < 200; ++y) {
        if (y >= 176 && y < 184)
            continue;
        for (int x = 0; x < 320; x += 4)
            ASSERT_EQ(m.byte_at(0xB800, cga_pixel_address(uint16_t(x), uint16_t(y)).offset), 0xFF)
                << x << "," << y;
    }
}

TEST(InitUiScreen, MdaFilledWithSpacesInBlackOnWhiteAndCursorHidden) {
    BoundMachine m("cga+mda", 3);
    restore_program_data();
    ui_on_mda = 1; // as /MDA sets it
    init_ui_screen();
    for (int row = 0; row < 25; ++row) {
        if (row == 22)
            continue;
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(mda_char(m, column, row), ' ') << column << "," << row;
            ASSERT_EQ(mda_attr(m, column, row), 0x70) << column << "," << row;
        }
    }
    auto reads = video_calls(m, 0x03);
    auto sets = video_calls(m, 0x01);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].in.cx, reads[0].out.cx | 0x2000);
    EXPECT_EQ(sim::lo(sets[0].in.ax), 7) << "AL as the mode read returned it";
    EXPECT_EQ(reads[0].out.cx, 0x0B0C) << "the shape mode 7 sets";
}

TEST(InitUiScreen, RepeatedSetUpRedetectsAndNeverDropsAFlag) {
    BoundMachine m("vga", 3);
    restore_program_data();
    EXPECT_EQ(init_ui_screen(), 3);
    EXPECT_EQ(init_ui_screen(), 0x13) << "the UI mode is current at the second set-up";
    auto mode_sets = video_calls(m, 0x00);
    ASSERT_EQ(mode_sets.size(), 2u);
    EXPECT_EQ(sim::lo(mode_sets[1].in.ax), 0x13);
    EXPECT_EQ(calls_with_ah(m, 0x2F, 0x12).size(), 2u) << "detection ran twice";
}

} // namespace
