// The paged text viewer and the help pages, observed on the UI screens.
#include <gtest/gtest.h>

#include <functional>

#include "data/help_texts.h"
#include "ui/text_viewer.h"
#include "ui_test_helpers.h"

namespace {

using namespace ui_test;

const std::string prompt = "Press SPACE to continue";

class TextViewer : public ::testing::Test {
  protected:
    explicit TextViewer(Screen screen = Screen::Vga) : s(screen), m(s.machine) {}
    void at_next_key_wait(std::function<void()> fn) { m.at_next_key_wait(std::move(fn)); }
    bool keys_left() { return m.keys_left(); }

    // Rows of the VGA text area that show nothing but the colour.
    bool vga_row_is_plain(int row, uint8_t colour) {
        for (int y = 8 * row; y < 8 * row + 8; ++y)
            for (int x = 0; x < 320; ++x)
                if (vga_pixel(m, x, y) != colour)
                    return false;
        return true;
    }
    bool vga_row_shows(int row, const std::string &text, uint8_t background) {
        for (size_t k = 0; k < text.size(); ++k)
            if (!vga_cell_shows(m, int(k), row, uint8_t(text[k]), 0, background))
                return false;
        return true;
    }

    ScreenMachine s;
    BoundMachine &m;
};

class MdaTextViewer : public TextViewer {
  protected:
    MdaTextViewer() : TextViewer(Screen::Mda) {}
    std::string row_text(int row) { return mda_text(m, 0, row, 80); }
    static std::string padded(const std::string &line) {
        return line + std::string(80 - line.size(), ' ');
    }
};

// Lines "AA\n", "BB\n", ... one letter a line.
std::string lettered_lines(int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += std::string(2, char('A' + k)) + "\n";
    return text;
}

TEST_F(TextViewer, EmptyTextIsOnePageWithTitleAndPrompt) {
    m.keys({'a', 'b'});
    show_text_pages("", "Title");
    EXPECT_TRUE(keys_left()) << "one key read";
    for (int row = 0; row < 22; ++row)
        EXPECT_TRUE(vga_row_is_plain(row, 29)) << row;
    EXPECT_TRUE(vga_cell_shows(m, 0, 22, 'T', 15, 0));
    EXPECT_TRUE(vga_row_is_plain(23, 29));
    EXPECT_TRUE(vga_row_shows(24, prompt, 29)) << "first prompt black on light grey";
}

TEST_F(TextViewer, TwentyTwoLinesBringAFreshEmptyPage) {
    at_next_key_wait([&] { EXPECT_TRUE(vga_row_shows(21, "VV", 29)); });
    m.keys({'x'});
    m.keys({'y'});
    show_text_pages(lettered_lines(22).c_str(), "Title");
    EXPECT_FALSE(keys_left());
    for (int row = 0; row < 22; ++row)
        EXPECT_TRUE(vga_row_is_plain(row, 29)) << row;
    EXPECT_TRUE(vga_cell_shows(m, 0, 22, 'T', 15, 0));
    EXPECT_TRUE(vga_row_shows(24, prompt, 15)) << "later prompts on white";
}

TEST_F(TextViewer, TwentyThirdLineStartsTheSecondPage) {
    at_next_key_wait([&] {
        for (int row = 0; row < 22; ++row)
            EXPECT_TRUE(vga_row_shows(row, std::string(2, char('A' + row)), 29)) << row;
    });
    m.keys({' ', ' '});
    show_text_pages(lettered_lines(23).c_str(), "Title");
    EXPECT_FALSE(keys_left());
    EXPECT_TRUE(vga_row_shows(0, "WW", 15)) << "pages after a break on white";
    EXPECT_TRUE(vga_cell_shows(m, 2, 0, ' ', 0, 29)) << "rest of the row cleared light grey";
    EXPECT_TRUE(vga_row_is_plain(1, 29));
}

struct LayoutCase {
    const char *name;
    std::string text;
    std::vector<std::pair<int, std::string>> rows; // row, what it starts with
};

class TextLayout : public TextViewer, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextLayout, OnTheFortyColumnScreen) {
    m.keys({' '});
    show_text_pages(GetParam().text.c_str(), "T");
    for (const auto &[row, text] : GetParam().rows)
        EXPECT_TRUE(vga_row_shows(row, text, 29)) << "row " << row << " " << text;
}

const std::string forty = "0123456789012345678901234567890123456789";

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    ::testing::Values(
        LayoutCase{"LongLineWraps", forty + "abcde\n", {{0, forty}, {1, "abcde "}}},
        LayoutCase{"FullLineThenLineFeedBreaksOnce", forty + "\nB\n", {{0, forty}, {1, "B "}}},
        LayoutCase{
            "CarriageReturnAndLineFeedBreakTwice", "A\r\nB", {{0, "A "}, {1, " "}, {2, "B "}}},
        LayoutCase{"ControlAndHighBytesSkipped",
                   "A\tB\x80"
                   "C\xFF\x01\x7F"
                   "D",
                   {{0, "AB"
                        "C\x7F"
                        "D "}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MdaTextViewer, EightyColumnsMakeOneRowOfFortyFive) {
    m.keys({' '});
    show_text_pages((forty + "abcde\nX").c_str(), "T");
    EXPECT_EQ(row_text(0), padded(forty + "abcde"));
    EXPECT_EQ(row_text(1), padded("X"));
    EXPECT_EQ(row_text(24), padded(prompt));
}

TEST(TextViewerCga, TextInBlackOnTheBackgroundFill) {
    ScreenMachine s(Screen::Cga);
    s.machine.keys({' '});
    show_text_pages("Hi", "T");
    EXPECT_TRUE(cga_cell_shows(s.machine, 0, 0, 'H', 0, 3));
    EXPECT_TRUE(cga_cell_shows(s.machine, 1, 0, 'i', 0, 3));
    EXPECT_TRUE(cga_cell_shows(s.machine, 0, 22, 'T', 3, 0));
}

// --- the help pages -------------------------------------------------------

const char *usage_lines[] = {"TAVIR allows various modes of a CGA (or",
                             "compatible) graphics adaptor to be",
                             "tested.",
                             "To use TAVIR, choose a mode from the",
                             "menu. The mode will be selected and a",
                             "test pattern displayed. The values of",
                             "the CGA mode control register and ",
                             "colour select register will also be",
                             "shown.",
                             "To leave a test screen, press ESC."};

const char *bits_lines[] = {"You can alter the mode control register",
                            "and colour select register, a bit at a",
                            "time. Use 0-7 to flip bits in the mode",
                            "control register, and a-h to flip bits",
                            "in the colour select register.",
                            "Bits are:",
                            "   Mode control   Colour select",
                            "7     unused       unused",
                            "6     unused       unused",
                            "5     blink        Palette",
                            "4     640x200      FG intensity",
                            "3     enable CGA   Intensity",
                            "2     b/w          Red",
                            "1     graphics     Green",
                            "0     80 cols      Blue"};

template <size_t N> std::string joined_lines(const char *(&lines)[N]) {
    std::string text;
    for (const char *line : lines)
        text += std::string(line) + "\n";
    return text;
}

TEST(HelpTexts, ByteForByte) {
    EXPECT_EQ(std::string(help_text_usage), joined_lines(usage_lines));
    EXPECT_EQ(std::string(help_text_bits), joined_lines(bits_lines));
}

TEST_F(MdaTextViewer, HelpShowsTwoPagesTitledTavir) {
    at_next_key_wait([&] {
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(row_text(row), padded(usage_lines[row])) << row;
        EXPECT_EQ(row_text(10), padded(""));
        EXPECT_EQ(row_text(22), padded("TAVIR").replace(75, 4, "////"));
        EXPECT_EQ(row_text(24), padded(prompt));
        EXPECT_EQ(mda_attr(m, 0, 24), 0x70);
    });
    m.keys({'q', 0x1B});
    show_help();
    EXPECT_FALSE(keys_left());
    for (int row = 0; row < 15; ++row)
        EXPECT_EQ(row_text(row), padded(bits_lines[row])) << row;
    EXPECT_EQ(row_text(15), padded(""));
    EXPECT_EQ(row_text(22), padded("TAVIR").replace(75, 4, "////"));
    EXPECT_EQ(row_text(24), padded(prompt));
}

TEST_F(TextViewer, HelpLeavesBlackOnWhiteAndTheCursorAfterThePrompt) {
    m.keys({0x00, 0x48}); // an extended key counts as two
    show_help();
    EXPECT_FALSE(keys_left());
    put_ui_string("#");
    EXPECT_TRUE(vga_cell_shows(m, 23, 24, '#', 0, 15));
}

} // namespace
