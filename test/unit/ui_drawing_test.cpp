// Drawing state and character output, observed in video memory.
#include <gtest/gtest.h>

#include "ui/drawing.h"
#include "ui_test_helpers.h"

namespace {

using namespace ui_test;

struct ColourCase {
    UiColour background, foreground;
    uint8_t attribute;      // MDA attribute stored with a character
    uint8_t cga_bg, cga_fg; // 2-bit CGA pixel values
};

class ColourSetters : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourSetters, ShowInAllThreeForms) {
    const ColourCase &c = GetParam();
    restore_program_data();
    set_background_colour(c.background);
    set_foreground_colour(c.foreground);
    {
        BoundMachine m("cga+mda", 3);
        put_mda_cell(3, 2, 'A');
        EXPECT_EQ(mda_char(m, 3, 2), 'A');
        EXPECT_EQ(mda_attr(m, 3, 2), c.attribute);

        draw_cga_glyph(5, 4, 'A');
        EXPECT_TRUE(cga_cell_shows(m, 5, 4, 'A', c.cga_fg, c.cga_bg));
    }
    {
        BoundMachine m("vga", 0x13);
        draw_vga_glyph(7, 1, 'A');
        EXPECT_TRUE(vga_cell_shows(m, 7, 1, 'A', c.foreground, c.background));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, ColourSetters,
    ::testing::Values(ColourCase{29, 0, 0x70, 3, 0},  // the state at program start
                      ColourCase{52, 0, 0x00, 1, 0},  // selected menu item
                      ColourCase{15, 29, 0x77, 3, 3}, //
                      ColourCase{0, 15, 0x0F, 0, 3},  // title bar
                      ColourCase{29, 3, 0x71, 3, 2},  // any other code: underline, value 2
                      ColourCase{40, 52, 0x01, 2, 1}));

TEST(ColourSetters, SetterOrderDoesNotMatter) {
    BoundMachine m("mda", 7);
    restore_program_data();
    set_foreground_colour(15);
    set_background_colour(29);
    put_mda_cell(0, 0, 'x');
    EXPECT_EQ(mda_attr(m, 0, 0), 0x7F);
}

TEST(CgaPixelAddress, FollowsTheTwoBankLayout) {
    struct {
        uint16_t x, y, offset;
    } cases[] = {{0, 0, 0x0000},
                 {3, 0, 0x0000},
                 {4, 0, 0x0001},
                 {0, 1, 0x2000},
                 {319, 199, 0x2000 + 99 * 80 + 79},
                 {8, 2, 80 + 2}};
    for (const auto &c : cases) {
        FarAddress address = cga_pixel_address(c.x, c.y);
        EXPECT_EQ(address.segment, 0xB800);
        EXPECT_EQ(address.offset, c.offset) << c.x << "," << c.y;
    }
}

TEST(DrawCgaGlyph, BlankSetsAllSixteenBytesToTheBackgroundPattern) {
    BoundMachine m("cga", 5);
    restore_program_data();
    set_background_colour(52); // pattern 55h
    draw_cga_glyph(10, 3, 0x20);
    for (int line = 0; line < 8; ++line) {
        FarAddress p = cga_pixel_address(80, uint16_t(24 + line));
        EXPECT_EQ(m.byte_at(p.segment, p.offset), 0x55);
        EXPECT_EQ(m.byte_at(p.segment, uint16_t(p.offset + 1)), 0x55);
        EXPECT_EQ(m.byte_at(p.segment, uint16_t(p.offset - 1)), 0x00) << "left neighbour";
        EXPECT_EQ(m.byte_at(p.segment, uint16_t(p.offset + 2)), 0x00) << "right neighbour";
    }
}

TEST(PutUiChar, OnMdaTouchesOnlyItsTwoBytesAndLeavesTheCursor) {
    ScreenMachine s(Screen::Mda);
    BoundMachine &m = s.machine;
    auto before = m.bytes_at(0xB000, 0, 4000);
    put_ui_char(12, 7, 'Q');
    auto after = m.bytes_at(0xB000, 0, 4000);
    size_t cell = (7 * 80 + 12) * 2;
    for (size_t k = 0; k < after.size(); ++k) {
        if (k != cell && k != cell + 1) {
            ASSERT_EQ(before[k], after[k]) << "byte " << k;
        }
    }
    EXPECT_EQ(after[cell], 'Q');
    EXPECT_EQ(after[cell + 1], 0x70);
    EXPECT_TRUE(m.stray_writes().empty());

    put_ui_string("#"); // the cursor is still at 0,0
    EXPECT_EQ(mda_char(m, 0, 0), '#');
}

TEST(PutUiChar, DrawsOnTheScreenTheFlagsChoose) {
    BoundMachine m("cga+mda", 3);
    restore_program_data();
    ui_on_cga = 1;
    ui_on_mda = 1; // the MDA wins
    auto cga_before = m.bytes_at(0xB800, 0, 0x4000);
    put_ui_char(1, 1, 'M');
    EXPECT_EQ(mda_char(m, 1, 1), 'M');
    EXPECT_EQ(cga_before, m.bytes_at(0xB800, 0, 0x4000)) << "CGA memory untouched";

    ui_on_mda = 0;
    put_ui_char(1, 1, 'C');
    EXPECT_TRUE(cga_cell_shows(m, 1, 1, 'C', 0, 3));
}

class PutUiString : public ::testing::TestWithParam<Screen> {};

std::string text_of_length(size_t n) {
    std::string text;
    for (size_t k = 0; k < n; ++k)
        text += char('A' + k % 26);
    return text;
}

TEST_P(PutUiString, WrapsAtTheRowWidth) {
    ScreenMachine s(GetParam());
    BoundMachine &m = s.machine;
    std::string text = text_of_length(45);
    ui_cursor_column = 0;
    ui_cursor_row = 3;
    put_ui_string(text.c_str());
    put_ui_string("#");
    if (GetParam() == Screen::Mda) {
        EXPECT_EQ(mda_text(m, 0, 3, 46), text + "#");
        return;
    }
    for (int k = 0; k < 40; ++k)
        EXPECT_TRUE(cell_shows(GetParam(), m, k, 3, uint8_t(text[k]))) << k;
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(cell_shows(GetParam(), m, k, 4, uint8_t(text[40 + k]))) << k;
    EXPECT_TRUE(cell_shows(GetParam(), m, 5, 4, '#'));
}

TEST_P(PutUiString, WrapsFromTheLastCellToTheFirst) {
    ScreenMachine s(GetParam());
    BoundMachine &m = s.machine;
    ui_cursor_column = uint16_t(ui_row_width() - 1);
    ui_cursor_row = 24;
    put_ui_string("Z#");
    EXPECT_TRUE(cell_shows(GetParam(), m, ui_row_width() - 1, 24, 'Z'));
    EXPECT_TRUE(cell_shows(GetParam(), m, 0, 0, '#'));
}

TEST_P(PutUiString, EmptyTextDrawsNothingAndKeepsTheCursor) {
    ScreenMachine s(GetParam());
    BoundMachine &m = s.machine;
    ui_cursor_column = 6;
    ui_cursor_row = 2;
    uint16_t segment = GetParam() == Screen::Mda   ? 0xB000
                       : GetParam() == Screen::Cga ? 0xB800
                                                   : 0xA000;
    auto before = m.bytes_at(segment, 0, 0xFA00);
    put_ui_string("");
    EXPECT_EQ(before, m.bytes_at(segment, 0, 0xFA00));
    put_ui_string("#");
    EXPECT_TRUE(cell_shows(GetParam(), m, 6, 2, '#'));
}

TEST_P(PutUiString, DrawsControlCodesAsGlyphs) {
    ScreenMachine s(GetParam());
    BoundMachine &m = s.machine;
    put_ui_string("\x01\n#");
    EXPECT_TRUE(cell_shows(GetParam(), m, 0, 0, 0x01));
    EXPECT_TRUE(cell_shows(GetParam(), m, 1, 0, '\n'));
    EXPECT_TRUE(cell_shows(GetParam(), m, 2, 0, '#'));
}

INSTANTIATE_TEST_SUITE_P(Screens, PutUiString,
                         ::testing::Values(Screen::Mda, Screen::Cga, Screen::Vga),
                         [](const auto &info) { return screen_name(info.param); });

TEST(UiRowWidth, IsEightyOnlyOnTheMda) {
    BoundMachine m("cga+mda", 3);
    restore_program_data();
    EXPECT_EQ(ui_row_width(), 40);
    ui_on_cga = 1;
    EXPECT_EQ(ui_row_width(), 40);
    ui_on_mda = 1;
    EXPECT_EQ(ui_row_width(), 80);
}

} // namespace
