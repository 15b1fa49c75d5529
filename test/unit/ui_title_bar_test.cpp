// The title bar and its colour mark on the three UI screens.
#include <gtest/gtest.h>

#include "ui/title_bar.h"
#include "ui_test_helpers.h"

namespace {

using namespace ui_test;

TEST(TitleBar, VgaBarIsBlackWithTheMarkLeaningLeft) {
    ScreenMachine s(Screen::Vga);
    BoundMachine &m = s.machine;
    draw_title_bar("CGA test utility");
    const uint8_t stripes[4] = {40, 44, 48, 52};
    for (int i = 0; i < 8; ++i) {
        int y = 176 + i;
        int first = 280 - i; // top line 280..311, bottom line 273..304
        for (int x = 0; x < 320; ++x) {
            uint8_t pixel = vga_pixel(m, x, y);
            if (x >= first && x < first + 32)
                EXPECT_EQ(pixel, stripes[(x - first) / 8]) << x << "," << y;
            else
                EXPECT_TRUE(pixel == 0 || (x < 16 * 8 && pixel == 15)) << x << "," << y;
        }
    }
    const char *title = "CGA test utility";
    for (int k = 0; title[k]; ++k)
        EXPECT_TRUE(vga_cell_shows(m, k, 22, uint8_t(title[k]), 15, 0)) << k;
    EXPECT_EQ(vga_pixel(m, 0, 175), 0) << "row 21 untouched (mode set left it black)";
}

TEST(TitleBar, CgaMarkStripesOfPixelValuesTwoAndOne) {
    ScreenMachine s(Screen::Cga);
    BoundMachine &m = s.machine;
    draw_title_bar("CGA test utility");
    const uint8_t stripes[4] = {2, 1, 2, 1};
    for (int i = 0; i < 8; ++i) {
        int y = 176 + i;
        int first = 283 - i; // top line 283..314, bottom line 276..307
        for (int x = 272; x < 320; ++x) {
            uint8_t pixel = cga_pixel(m, x, y);
            if (x >= first && x < first + 32)
                EXPECT_EQ(pixel, stripes[(x - first) / 8]) << x << "," << y;
            else
                EXPECT_EQ(pixel, 0) << x << "," << y;
        }
    }
}

TEST(TitleBar, CgaMarkKeepsThePixelsBesideIt) {
    ScreenMachine s(Screen::Cga);
    BoundMachine &m = s.machine;
    set_background_colour(15); // pixels around the mark in value 3
    for (uint16_t column = 34; column < 40; ++column)
        draw_cga_glyph(column, 5, 0x20);
    draw_colour_mark(35, 5);
    EXPECT_EQ(cga_pixel(m, 282, 40), 3);
    EXPECT_EQ(cga_pixel(m, 283, 40), 2);
    EXPECT_EQ(cga_pixel(m, 314, 40), 1);
    EXPECT_EQ(cga_pixel(m, 315, 40), 3);
    EXPECT_EQ(cga_pixel(m, 275, 47), 3);
    EXPECT_EQ(cga_pixel(m, 276, 47), 2);
    EXPECT_EQ(cga_pixel(m, 307, 47), 1);
    EXPECT_EQ(cga_pixel(m, 308, 47), 3);
}

TEST(TitleBar, MdaRowInBrightOnBlackWithFourSlashes) {
    ScreenMachine s(Screen::Mda);
    BoundMachine &m = s.machine;
    draw_title_bar("CGA test utility");
    std::string expected = "CGA test utility" + std::string(75 - 16, ' ') + "//// ";
    EXPECT_EQ(mda_text(m, 0, 22, 80), expected);
    for (int column = 0; column < 80; ++column)
        EXPECT_EQ(mda_attr(m, column, 22), 0x0F) << column;
}

TEST(TextBar, MarkFiveCellsFromTheRightEdge) {
    ScreenMachine s(Screen::Mda);
    BoundMachine &m = s.machine;
    put_mda_cell(13, 6, 'L');
    put_mda_cell(25, 6, 'R');
    draw_text_bar(14, 6, 11, "TAVIR");
    EXPECT_EQ(mda_text(m, 13, 6, 13), "LTAVIR //// R");
    EXPECT_EQ(mda_attr(m, 13, 6), 0x70) << "left of the bar untouched";
    EXPECT_EQ(mda_attr(m, 25, 6), 0x70) << "right of the bar untouched";
    for (int column = 14; column < 25; ++column)
        EXPECT_EQ(mda_attr(m, column, 6), 0x0F) << column;
}

TEST(TextBar, NextStringContinuesAfterTheText) {
    ScreenMachine s(Screen::Mda);
    BoundMachine &m = s.machine;
    draw_text_bar(2, 3, 20, "abc");
    put_ui_string("#");
    EXPECT_EQ(mda_text(m, 2, 3, 5), "abc# ");
    EXPECT_EQ(mda_attr(m, 5, 3), 0x0F) << "the bar leaves white on black set";
}

} // namespace
