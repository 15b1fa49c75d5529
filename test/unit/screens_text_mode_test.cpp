// The text-mode attribute test: the grid of all 256 attributes, the status
// line, the key loop and the way back to the UI screen.
#include "screens_fixture.h"

#include "screens/text_mode_test.h"

#include <algorithm>

using namespace screen_tests;

namespace {

struct TextModeCase {
    uint8_t mode;
    uint16_t width;
};

class TextModeScreen : public ::testing::TestWithParam<TextModeCase> {};

uint16_t cell_offset(uint16_t width, uint16_t column, uint16_t row) {
    return uint16_t(2 * (width * row + column));
}

TEST_P(TextModeScreen, DrawsEveryAttributeAsItsOwnDigitsFromRowSix) {
    auto [mode, width] = GetParam();
    auto m = fresh_machine("cga", 5);
    auto shots = snapshots();
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000);
    m->key_names({"Esc"});

    run_test_screen([mode = mode] { test_text_mode(mode); });

    ASSERT_EQ(shots->taken.size(), 1u);
    const auto &memory = shots->taken[0];
    for (uint16_t i = 0; i < 16; ++i) {
        for (uint16_t j = 0; j < 16; ++j) {
            uint8_t value = uint8_t(16 * i + j);
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", value);
            uint16_t offset = cell_offset(width, uint16_t(2 * j), uint16_t(6 + i));
            ASSERT_EQ(text_at(memory, offset, 2), digits) << "entry " << i << "," << j;
            ASSERT_EQ(memory[offset + 1], value);
            ASSERT_EQ(memory[offset + 3], value);
        }
        // Right of the grid the row stays as the mode set cleared it.
        uint16_t right = cell_offset(width, 32, uint16_t(6 + i));
        EXPECT_EQ(memory[right], memory[cell_offset(width, 32, 1)]);
    }
    EXPECT_EQ(text_at(memory, cell_offset(width, 20, 6), 2), "0a");
    EXPECT_EQ(text_at(memory, cell_offset(width, 30, 21), 2), "ff");
    EXPECT_EQ(memory[cell_offset(width, 30, 21) + 1], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Modes0To3, TextModeScreen,
                         ::testing::Values(TextModeCase{0, 40}, TextModeCase{1, 40},
                                           TextModeCase{2, 80}, TextModeCase{3, 80}),
                         [](const auto &info) {
                             return "mode_" + std::to_string(info.param.mode);
                         });

const uint8_t mode_control_copies[] = {0x2C, 0x28, 0x2D, 0x29};

TEST_P(TextModeScreen, ShowsTheValuesTheModeSetStoredOnRowZero) {
    auto mode = GetParam().mode;
    auto m = fresh_machine("cga", 5);
    auto shots = snapshots();
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 56);
    m->key_names({"Esc"});

    run_test_screen([mode] { test_text_mode(mode); });

    ASSERT_EQ(shots->taken.size(), 1u);
    EXPECT_EQ(text_at(shots->taken[0], 0, 28), status_text(mode_control_copies[mode], 0x30));
    for (size_t k = 0; k < 28; ++k)
        EXPECT_EQ(shots->taken[0][2 * k + 1], 0x07);
}

TEST(TextModeScreen, AKeyRewritesOnlyTheStatusLineNeverTheGrid) {
    auto m = fresh_machine("cga", 5);
    auto shots = snapshots();
    BoundMachine *machine = m.get();
    // Mark one grid cell while the test waits; a redraw of the grid would
    // overwrite the mark.
    m->at_next_key_wait([machine] { machine->machine().write_memory(0xB8000 + 160 * 6, 'X'); });
    m->keys({'1'});
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 4000);
    m->keys({'5', 'A'});
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 4000);
    m->key_names({"Esc"});

    run_test_screen([] { test_text_mode(3); });

    ASSERT_EQ(shots->taken.size(), 2u);
    EXPECT_EQ(shots->taken[0][160 * 6], 'X');
    EXPECT_EQ(text_at(shots->taken[0], 0, 28), status_text(0x29 ^ 0x02, 0x30));
    EXPECT_EQ(text_at(shots->taken[1], 0, 28), status_text(0x29 ^ 0x02 ^ 0x20, 0x30));
    // Below row 0 nothing changed between the keys.
    EXPECT_TRUE(std::equal(shots->taken[0].begin() + 160, shots->taken[0].end(),
                           shots->taken[1].begin() + 160));
}

TEST(TextModeScreen, EscSetsTheSavedModeAndRebuildsTheUiScreen) {
    auto m = fresh_machine("cga", 5);
    m->keys({'3', 'c'});
    m->key_names({"Esc"});

    run_test_screen([] { test_text_mode(1); });

    // The test's mode, the saved mode, then the UI set-up's own mode set.
    EXPECT_EQ(modes_set(*m), (std::vector<int>{1, 5, 5}));
    EXPECT_EQ(video_interrupts(*m, 0x0F).empty(), false);
    EXPECT_EQ(m->bda(0x49), 5);
    EXPECT_EQ(m->bda(0x65), 0x2E);
    // The key reads are the console's, without echo.
    for (const auto &event : m->interrupts())
        if (event.number == 0x21) {
            EXPECT_EQ(sim::hi(event.in.ax), 0x08);
        }
}

TEST(TextModeScreen, LeavesTheCursorWhereTheModeSetPutIt) {
    auto m = fresh_machine("cga", 5);
    m->keys({'0'});
    m->key_names({"Esc"});

    run_test_screen([] { test_text_mode(3); });

    EXPECT_TRUE(video_interrupts(*m, 0x01).empty());
    EXPECT_TRUE(video_interrupts(*m, 0x02).empty());
}

} // namespace
