// The 160x100 test: CRT controller set-up, the cell picture, blink off and
// the large-type status.
#include "screens_fixture.h"
#include "sim/cga/adapter.h"

#include "data/pictures.h"
#include "far_data.h"
#include "screens/test_160x100.h"

using namespace screen_tests;

namespace {

const uint16_t picture_start = 0x0A00;

// The cell attribute one large glyph of colour 07h has at (cell, glyph_row).
uint8_t large_attribute(uint8_t character, int glyph_row, int cell) {
    uint8_t bits = ui_font[8 * character + glyph_row];
    auto pixel = [&](int x) { return (bits & (0x80 >> x)) ? 0x07 : 0x00; };
    return uint8_t(pixel(2 * cell) << 4 | pixel(2 * cell + 1));
}

::testing::AssertionResult large_line_shows(const std::vector<uint8_t> &memory, int line,
                                            const std::string &text) {
    for (size_t g = 0; g < text.size(); ++g)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 4; ++c) {
                size_t offset = 160 * (8 * line + r) + 2 * (4 * g + c);
                uint8_t expected = large_attribute(uint8_t(text[g]), r, c);
                if (memory[offset] != 0xDE || memory[offset + 1] != expected)
                    return ::testing::AssertionFailure()
                           << "glyph " << g << " ('" << text[g] << "') row " << r << " cell " << c;
            }
    return ::testing::AssertionSuccess();
}

class Screen160x100 : public ::testing::Test {
  protected:
    void SetUp() override {
        m = fresh_machine("cga", 5);
        shots = snapshots();
    }
    void snapshot() { snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000); }
    void run() {
        m->key_names({"Esc"});
        run_test_screen([] { test_160x100_mode(); });
    }
    std::unique_ptr<BoundMachine> m;
    std::shared_ptr<Snapshots> shots;
};

TEST_F(Screen160x100, ProgramsTheCrtcInOrderThenClearsTheBlinkBit) {
    run();

    // The program's own port writes between its mode 3 set and the first key read.
    std::vector<PortWrite> writes;
    bool after_mode_set = false;
    for (const auto &event : m->machine().log()) {
        if (event.kind == sim::LogEvent::Kind::Interrupt) {
            if (after_mode_set)
                break;
            after_mode_set = event.number == 0x10 && event.in.ax == 0x0003;
            writes.clear(); // what the BIOS wrote during the mode set is not ours
        } else if (event.kind == sim::LogEvent::Kind::PortWrite && after_mode_set) {
            writes.push_back({event.port, event.value});
        }
    }
    std::vector<PortWrite> expected = {{0x3D4, 1}, {0x3D5, 0x50}, {0x3D4, 4},   {0x3D5, 0x7F},
                                       {0x3D4, 6}, {0x3D5, 0x64}, {0x3D4, 7},   {0x3D5, 0x70},
                                       {0x3D4, 9}, {0x3D5, 0x01}, {0x3D8, 0x09}};
    EXPECT_EQ(writes, expected);
}

TEST_F(Screen160x100, CrtcHasTwoScanLineRowsWhileTheTestRuns) {
    const sim::CgaState *cga = sim::cga_state(m->machine().video_cards());
    std::vector<uint8_t> seen;
    m->at_next_key_wait([cga, &seen] {
        seen = {cga->crtc.regs[1], cga->crtc.regs[4], cga->crtc.regs[6],
                cga->crtc.regs[7], cga->crtc.regs[9], cga->mode_control};
    });
    run();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x50, 0x7F, 0x64, 0x70, 0x01, 0x09}));
}

TEST_F(Screen160x100, CopiesThePictureBelowTheStatusRows) {
    snapshot();
    run();

    ASSERT_EQ(shots->taken.size(), 1u);
    const auto &memory = shots->taken[0];
    const FarData &image = image_160x100;
    for (size_t k = 0; k < 0x4000 - picture_start; ++k) {
        uint8_t expected = k < image.length ? image.bytes[k] : 0;
        ASSERT_EQ(memory[picture_start + k], expected) << "picture byte " << k;
    }
    // Picture row 0 is screen row 16 and made of right-half blocks.
    EXPECT_EQ(memory[picture_start], 0xDE);
}

TEST_F(Screen160x100, StatusShowsTheModeControlValueWithBlinkAlreadyOff) {
    snapshot();
    run();

    ASSERT_EQ(shots->taken.size(), 1u);
    const auto &memory = shots->taken[0];
    EXPECT_TRUE(large_line_shows(memory, 0, "Control reg=09"));
    EXPECT_TRUE(large_line_shows(memory, 1, "Colour reg= 30"));
    // Cells 56-79 of the status rows stay as the mode set cleared them.
    for (int row = 0; row < 16; ++row)
        for (int cell = 56; cell < 80; ++cell)
            ASSERT_EQ(memory[160 * row + 2 * cell], memory[160 * 16 - 2]) << row << "," << cell;
    EXPECT_EQ(m->bda(0x49), 5);
}

TEST_F(Screen160x100, KeyFiveRewritesOnlyTheDigitCellsOfTheFirstLine) {
    snapshot();
    m->keys({'5'});
    snapshot();
    run();

    ASSERT_EQ(shots->taken.size(), 2u);
    const auto &before = shots->taken[0];
    const auto &after = shots->taken[1];
    EXPECT_TRUE(large_line_shows(after, 0, "Control reg=29"));
    for (size_t offset = 0; offset < 0x4000; ++offset) {
        size_t row = offset / 160, cell = (offset % 160) / 2;
        bool digit_cell = row < 8 && cell >= 48 && cell < 56;
        if (!digit_cell) {
            ASSERT_EQ(before[offset], after[offset]) << "offset " << offset;
        }
    }
}

TEST_F(Screen160x100, EscSetsTheSavedModeWhateverWasFlipped) {
    m->keys({'0', '4', '1', 'h'});
    run();

    EXPECT_EQ(modes_set(*m), (std::vector<int>{3, 5, 5}));
    EXPECT_EQ(m->bda(0x49), 5);
    // The UI's mode set has reprogrammed the CRT controller for 40 columns.
    EXPECT_EQ(sim::cga_state(m->machine().video_cards())->crtc.regs[1], 0x28);
}

} // namespace
