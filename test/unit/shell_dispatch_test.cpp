// The main menu's choices: each test screen runs in its own mode and the UI
// screen is set up again after it, as it was before the choice.
#include <gtest/gtest.h>

#include "screens/extended_mode.h"
#include "shell/dispatch.h"
#include "ui_test_helpers.h"

namespace {

using namespace ui_test;

struct ChoiceCase {
    const char *name;
    const char *preset;
    uint16_t choice;
    int test_mode; // the first mode set, the test screen's own
};

class TestScreenChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TestScreenChoice, RunsTheScreenThenRestoresTheUiScreen) {
    const ChoiceCase &c = GetParam();
    BoundMachine m(c.preset, 3);
    restore_program_data();
    uint16_t extended = detect_extended_mode();
    init_ui_screen();
    std::vector<uint8_t> ui_before = m.bytes_at(0xB800, 0, 0x4000);
    m.machine().clear_log();
    m.key_names({"Esc"});

    EXPECT_EQ(dispatch_menu_choice(c.choice, extended), 1);

    auto mode_sets = video_calls(m, 0x00);
    ASSERT_GE(mode_sets.size(), 2u);
    EXPECT_EQ(sim::lo(mode_sets.front().in.ax), c.test_mode);
    EXPECT_EQ(sim::lo(mode_sets.back().in.ax), 5) << "the UI's mode set comes last";
    EXPECT_EQ(m.bda(0x49), 5);
    EXPECT_EQ(m.bytes_at(0xB800, 0, 0x4000), ui_before) << "the UI screen as the set-up drew it";
}

INSTANTIATE_TEST_SUITE_P(MainMenu, TestScreenChoice,
                         ::testing::Values(ChoiceCase{"Mode0", "cga", 1, 0},
                                           ChoiceCase{"Mode3", "cga", 4, 3},
                                           ChoiceCase{"Mode4", "cga", 5, 4},
                                           ChoiceCase{"Mode5", "cga", 6, 5},
                                           ChoiceCase{"Mode6", "cga", 7, 6},
                                           ChoiceCase{"Mode6Planes", "cga-planes", 7, 6},
                                           ChoiceCase{"Mode160x100", "cga", 8, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EndingChoice, ExitAndEscapeTouchNothing) {
    for (uint16_t choice : {uint16_t(9), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(choice);
        BoundMachine m("cga", 3);
        restore_program_data();
        EXPECT_EQ(dispatch_menu_choice(choice, 0), 0);
        EXPECT_TRUE(m.machine().log().empty());
    }
}

} // namespace
