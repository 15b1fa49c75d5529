// The popup menu: key translation, geometry, drawing on the three screens,
// navigation and the background saved under the box.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/runtime.h"
#include "simulated_backend.h"
#include "ui/menu.h"
#include "ui_test_helpers.h"

namespace {

using namespace ui_test;

// --- read_key ---------------------------------------------------------------

struct KeyCase {
    std::vector<uint8_t> bytes;
    uint8_t code;
};

class ReadKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReadKey, TranslatesExtendedKeysAndPassesOthersOn) {
    BoundMachine m("vga");
    m.keys(GetParam().bytes);
    m.keys({'z'});
    EXPECT_EQ(read_key(), GetParam().code);
    EXPECT_EQ(read_key(), 'z') << "read exactly one key";
}

INSTANTIATE_TEST_SUITE_P(Table, ReadKey,
                         ::testing::Values(KeyCase{{0x00, 0x3B}, 0xF0}, // F1
                                           KeyCase{{0x00, 0x40}, 0xF5}, // F6
                                           KeyCase{{0x00, 0x44}, 0xF9}, // F10
                                           KeyCase{{0x00, 0x47}, 0x01}, // Home
                                           KeyCase{{0x00, 0x48}, 0x05}, // Up
                                           KeyCase{{0x00, 0x49}, 0x12}, // PgUp
                                           KeyCase{{0x00, 0x4B}, 0x13}, // Left
                                           KeyCase{{0x00, 0x4D}, 0x04}, // Right
                                           KeyCase{{0x00, 0x4F}, 0x06}, // End
                                           KeyCase{{0x00, 0x50}, 0x18}, // Down
                                           KeyCase{{0x00, 0x51}, 0x03}, // PgDn
                                           KeyCase{{0x00, 0x52}, 0x16}, // Ins
                                           KeyCase{{0x00, 0x53}, 0x07}, // Del
                                           KeyCase{{0x00, 0x30}, 0x00}, // Alt+B
                                           KeyCase{{0x00, 0x10}, 0x00}, // Alt+Q
                                           KeyCase{{0x00, 0x3A}, 0x00},
                                           KeyCase{{0x00, 0x45}, 0x00}, // beside F1-F10
                                           KeyCase{{0x00, 0x4C}, 0x00}, // keypad 5
                                           KeyCase{{'a'}, 'a'}, KeyCase{{0x1B}, 0x1B},
                                           KeyCase{{0x05}, 0x05}));

TEST(ReadKeyEnter, ArrivesAsLineFeed) {
    BoundMachine m("vga");
    m.key_names({"Enter"});
    EXPECT_EQ(read_key(), 0x0A);
}

// --- menu_width ---------------------------------------------------------------

TEST(MenuWidth, LargerOfTitlePlusSixAndLongestLabelPlusTwo) {
    const MenuItem items[] = {{"twelve chars", 'a'}, {"short", 'b'}};
    Menu short_title = {2, 0, "abc", items};
    Menu long_title = {2, 0, "ten chars!", items};
    const MenuItem one[] = {{"", 'x'}};
    Menu empty_label = {1, 0, "", one};
    EXPECT_EQ(menu_width(&short_title), 14);
    EXPECT_EQ(menu_width(&long_title), 16);
    EXPECT_EQ(menu_width(&empty_label), 6);
    EXPECT_EQ(menu_width(&main_menu), 11);
}

TEST(MainMenu, TableOfTenItems) {
    ASSERT_EQ(main_menu.count, 10);
    EXPECT_STREQ(main_menu.title, "TAVIR");
    const char *labels[] = {"Help",   "Mode 0", "Mode 1", "Mode 2",  "Mode 3",
                            "Mode 4", "Mode 5", "Mode 6", "160x100", "Exit"};
    const char keys[] = "H01234567E";
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(main_menu.items[i].label, labels[i]);
        EXPECT_EQ(main_menu.items[i].key, uint16_t(keys[i]));
    }
}

// --- a menu run on a UI screen ------------------------------------------------

// Runs fn at the moment the program next waits for a key.
void at_next_key_wait(BoundMachine &m, std::function<void()> fn) {
    m.at_next_key_wait(std::move(fn));
}

const std::vector<uint8_t> up = {0x00, 0x48}, down = {0x00, 0x50}, enter = {0x0D}, esc = {0x1B};

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct NavigationCase {
    const char *name;
    std::vector<uint8_t> keys;
    int result;
};

class MenuNavigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(MenuNavigation, ReturnsTheChosenIndex) {
    ScreenMachine s(Screen::Vga);
    s.machine.keys(GetParam().keys);
    EXPECT_EQ(run_menu(&main_menu), GetParam().result);
    EXPECT_FALSE(s.machine.keys_left());
}

std::vector<uint8_t> ten_downs_then_enter() {
    std::vector<uint8_t> keys;
    for (int k = 0; k < 10; ++k)
        keys.insert(keys.end(), down.begin(), down.end());
    keys.push_back(0x0D);
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuNavigation,
    ::testing::Values(NavigationCase{"EnterAtOnce", enter, 0},
                      NavigationCase{"UpWrapsToLast", join({up, enter}), 9},
                      NavigationCase{"DownTwice", join({down, down, enter}), 2},
                      NavigationCase{"DownWrapsToFirst", ten_downs_then_enter(), 0},
                      NavigationCase{"UpThenDown", join({up, down, enter}), 0},
                      NavigationCase{
                          "CtrlEAndCtrlXMoveLikeArrows", {0x05, 0x05, 0x18, 0x18, 0x18, 0x0D}, 1},
                      NavigationCase{"EscReturnsMinusOne", join({down, esc}), -1},
                      NavigationCase{"OtherKeysIgnored",
                                     {0x00, 0x4B, 0x00, 0x4D, 0x00, 0x49, 0x00, 0x51, 0x00,
                                      0x47, 0x00, 0x4F, 0x00, 0x3B, 0x00, 0x44, 0x00, 0x30,
                                      0x00, 0x52, 0x00, 0x53, 'E',  'e',  '5',  ' ',  0x0D},
                                     0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MenuSelection, KeptBetweenOpeningsAfterEscAndEnter) {
    ScreenMachine s(Screen::Vga);
    s.machine.keys(join({down, down, esc}));
    EXPECT_EQ(run_menu(&main_menu), -1);
    s.machine.keys(join({down, enter}));
    EXPECT_EQ(run_menu(&main_menu), 3);
    s.machine.keys(enter);
    EXPECT_EQ(run_menu(&main_menu), 3);
}

TEST(MenuSelection, OneItemMenuNeverMovesOrRedraws) {
    ScreenMachine s(Screen::Vga);
    BoundMachine &m = s.machine;
    const MenuItem items[] = {{"Only", 'O'}};
    Menu menu = {1, 0, "One", items};
    std::vector<uint8_t> opened, after_moves;
    at_next_key_wait(m, [&] { opened = m.bytes_at(0xA000, 0, 64000); });
    m.keys(join({up, down}));
    at_next_key_wait(m, [&] { after_moves = m.bytes_at(0xA000, 0, 64000); });
    m.keys(enter);
    EXPECT_EQ(run_menu(&menu), 0);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened, after_moves);
}

// --- the box on each screen ---------------------------------------------------

class MenuBox : public ::testing::TestWithParam<Screen> {
  protected:
    MenuBox() : s(GetParam()), m(s.machine) {}
    ScreenMachine s;
    BoundMachine &m;
    // main_menu: columns 14 to 24 (34 to 44 on the MDA), rows 6 to 17.
    int left() const { return GetParam() == Screen::Mda ? 34 : 14; }
    static const int top = 6, width = 11;

    // The pixel values of an item row inside the frame.
    std::set<int> item_row_values(int item) {
        std::set<int> values;
        int y0 = 8 * (top + 1 + item);
        for (int y = y0; y < y0 + 8; ++y)
            for (int x = 8 * left() + 1; x < 8 * (left() + width) - 1; ++x)
                values.insert(GetParam() == Screen::Cga ? cga_pixel(m, x, y) : vga_pixel(m, x, y));
        return values;
    }

    void expect_item_colours(int item, bool selected) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        int row = top + 1 + item;
        const char *label = main_menu.items[item].label;
        for (int k = 0; label[k]; ++k)
            EXPECT_TRUE(cell_shows(GetParam(), m, left() + 1 + k, row, uint8_t(label[k])));
        if (GetParam() == Screen::Mda) {
            for (int column = left() + 1; column < left() + width - 1; ++column)
                EXPECT_EQ(mda_attr(m, column, row), selected ? 0x07 : 0x70) << column;
            EXPECT_EQ(mda_char(m, left(), row), 0xBA);
            EXPECT_EQ(mda_char(m, left() + width - 1, row), 0xBA);
            EXPECT_EQ(mda_attr(m, left(), row), 0x70);
            return;
        }
        int back = GetParam() == Screen::Cga ? (selected ? 1 : 3) : (selected ? 52 : 15);
        EXPECT_EQ(item_row_values(item), (std::set<int>{0, back}));
    }
};

TEST_P(MenuBox, HighlightFollowsTheSelection) {
    at_next_key_wait(m, [&] {
        expect_item_colours(0, true);
        for (int item = 1; item < 10; ++item)
            expect_item_colours(item, false);
    });
    m.keys(down);
    at_next_key_wait(m, [&] {
        expect_item_colours(0, false);
        expect_item_colours(1, true);
        expect_item_colours(2, false);
    });
    m.keys(join({up, up}));
    at_next_key_wait(m, [&] {
        expect_item_colours(0, false);
        expect_item_colours(9, true);
    });
    m.keys(enter);
    EXPECT_EQ(run_menu(&main_menu), 9);
}

TEST_P(MenuBox, TitleLineAndFrame) {
    at_next_key_wait(m, [&] {
        if (GetParam() == Screen::Mda) {
            EXPECT_EQ(mda_text(m, left(), top, width), "TAVIR //// ");
            for (int column = left(); column < left() + width; ++column)
                EXPECT_EQ(mda_attr(m, column, top), 0x0F);
            std::string bottom = std::string("\xC8").append(9, '\xCD').append("\xBC");
            EXPECT_EQ(mda_text(m, left(), 17, width), bottom);
            for (int column = left(); column < left() + width; ++column)
                EXPECT_EQ(mda_attr(m, column, 17), 0x70);
            return;
        }
        auto pixel = [&](int x, int y) {
            return GetParam() == Screen::Cga ? cga_pixel(m, x, y) : vga_pixel(m, x, y);
        };
        int back = GetParam() == Screen::Cga ? 3 : 15;
        const char *title = "TAVIR";
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(cell_shows(GetParam(), m, left() + k, top, uint8_t(title[k])));
        int x0 = 8 * left(), x1 = 8 * (left() + width) - 1;
        for (int y = 56; y < 143; ++y) {
            EXPECT_EQ(pixel(x0, y), 0) << y;
            EXPECT_EQ(pixel(x1, y), 0) << y;
        }
        for (int x = x0; x <= x1; ++x)
            EXPECT_EQ(pixel(x, 143), 0) << x;
        for (int y = 136; y < 143; ++y)
            for (int x = x0 + 1; x < x1; ++x)
                EXPECT_EQ(pixel(x, y), back) << x << "," << y;
    });
    m.keys(enter);
    run_menu(&main_menu);
}

// Fills the screen's memory with a pattern of our own, outside the program.
void fill_with_pattern(BoundMachine &m, uint16_t segment, size_t count) {
    uint32_t state = 12345;
    for (size_t k = 0; k < count; ++k) {
        state = state * 1103515245u + 12345u;
        m.machine().write_memory((uint32_t(segment) << 4) + uint32_t(k), uint8_t(state >> 16));
    }
}

struct ScreenMemory {
    uint16_t segment;
    size_t size;
};
ScreenMemory memory_of(Screen screen) {
    switch (screen) {
    case Screen::Mda:
        return {0xB000, 4000};
    case Screen::Cga:
        return {0xB800, 0x4000};
    default:
        return {0xA000, 64000};
    }
}

TEST_P(MenuBox, BackgroundRestoredByteForByte) {
    ScreenMemory screen = memory_of(GetParam());
    fill_with_pattern(m, screen.segment, screen.size);
    auto before = m.bytes_at(screen.segment, 0, screen.size);
    std::vector<uint8_t> while_open;
    at_next_key_wait(m, [&] { while_open = m.bytes_at(screen.segment, 0, screen.size); });
    m.keys(join({down, down, up, enter}));
    EXPECT_EQ(run_menu(&main_menu), 1);
    EXPECT_NE(while_open, before) << "the box was drawn";
    EXPECT_EQ(m.bytes_at(screen.segment, 0, screen.size), before);
    EXPECT_EQ(simulated::outstanding_heap_blocks(), 0) << "save buffer freed";
}

// Whether byte k of the screen's memory lies in main_menu's box area.
bool in_box_area(Screen screen, size_t k) {
    switch (screen) {
    case Screen::Mda: {
        size_t row = k / 160, column = (k % 160) / 2;
        return row >= 6 && row <= 17 && column >= 34 && column <= 44;
    }
    case Screen::Cga: {
        size_t bank = k / 0x2000, in_bank = k % 0x2000;
        if (in_bank >= 8000)
            return false;
        size_t y = 2 * (in_bank / 80) + bank, byte = in_bank % 80;
        return y >= 48 && y < 144 && byte >= 28 && byte < 50;
    }
    default: {
        size_t y = k / 320, x = k % 320;
        return y >= 48 && y < 144 && x >= 112 && x < 200;
    }
    }
}

TEST_P(MenuBox, WithoutHeapTheAreaIsFilledOnClosing) {
    ScreenMemory screen = memory_of(GetParam());
    fill_with_pattern(m, screen.segment, screen.size);
    auto before = m.bytes_at(screen.segment, 0, screen.size);
    void *held = rt_alloc(16); // the heap holds one block at a time
    ASSERT_NE(held, nullptr);
    m.keys(join({down, enter}));
    EXPECT_EQ(run_menu(&main_menu), 1) << "the menu works without its buffer";
    auto after = m.bytes_at(screen.segment, 0, screen.size);
    for (size_t k = 0; k < screen.size; ++k) {
        if (!in_box_area(GetParam(), k)) {
            ASSERT_EQ(after[k], before[k]) << "outside the box, byte " << k;
            continue;
        }
        uint8_t expected = GetParam() == Screen::Cga   ? 0xAA
                           : GetParam() == Screen::Vga ? 29
                           : (k % 2)                   ? 0x70
                                                       : 0x20;
        ASSERT_EQ(after[k], expected) << "byte " << k;
    }
    rt_free(held);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuBox, ::testing::Values(Screen::Mda, Screen::Cga, Screen::Vga),
                         [](const auto &info) { return screen_name(info.param); });

} // namespace
