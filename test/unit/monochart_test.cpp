// monochart: the two MDA chart screens, the key waits, and the refusal to run
// outside mode 7.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "support/machine_fixture.h"

int monochart_main(int argc, char **argv);

namespace {

using testing_support::BoundMachine;

const uint16_t mda_segment = 0xB000;
const size_t screen_bytes = 80 * 25 * 2;

struct Cell {
    uint8_t character;
    uint8_t attribute;
    bool operator==(const Cell &other) const {
        return character == other.character && attribute == other.attribute;
    }
};

std::ostream &operator<<(std::ostream &out, const Cell &cell) {
    return out << std::hex << int(cell.character) << "/" << int(cell.attribute);
}

using Screen = std::vector<Cell>; // 80 x 25, row by row

Screen filled_screen() {
    return Screen(80 * 25, Cell{0xB1, 0x07});
}
Cell &at(Screen &screen, int column, int row) {
    return screen[size_t(row * 80 + column)];
}

// Both screens as the charts lay them out.
Screen expected_first_screen() {
    Screen screen = filled_screen();
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 32; ++j) {
            int n = 32 * i + j;
            at(screen, 8 + 2 * j, 1 + i) = {uint8_t(n), 0x0F};
            char label[3];
            std::snprintf(label, sizeof label, "%02x", n);
            at(screen, 8 + 2 * j, 10 + i) = {uint8_t(label[0]), uint8_t(n)};
            at(screen, 9 + 2 * j, 10 + i) = {uint8_t(label[1]), uint8_t(n)};
        }
    return screen;
}

Screen expected_second_screen() {
    Screen screen = filled_screen();
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 32; ++j) {
            uint8_t n = uint8_t(32 * i + j);
            at(screen, 8 + 2 * j, 3 * i) = {n, 0x07};
            at(screen, 8 + 2 * j, 3 * i + 1) = {n, 0x70};
            at(screen, 8 + 2 * j, 3 * i + 2) = {n, 0x78};
        }
    return screen;
}

Screen as_screen(const std::vector<uint8_t> &memory) {
    Screen screen;
    for (size_t k = 0; k + 1 < memory.size(); k += 2)
        screen.push_back({memory[k], memory[k + 1]});
    return screen;
}

std::vector<int> modes_set(const BoundMachine &m) {
    std::vector<int> out;
    for (const auto &event : m.interrupts())
        if (event.number == 0x10 && sim::hi(event.in.ax) == 0x00)
            out.push_back(sim::lo(event.in.ax));
    return out;
}

class MonochartOnMda : public ::testing::Test {
  protected:
    void SetUp() override { m = std::make_unique<BoundMachine>("mda", 7); }
    void snapshot() {
        BoundMachine *machine = m.get();
        m->at_next_key_wait([this, machine] {
            screens.push_back(as_screen(machine->bytes_at(mda_segment, 0, screen_bytes)));
        });
    }
    int run() {
        try {
            return monochart_main(1, nullptr);
        } catch (const sim::KeysExhausted &) {
            ADD_FAILURE() << "monochart waited for more keys than it should";
            return -1;
        }
    }
    std::unique_ptr<BoundMachine> m;
    std::vector<Screen> screens;
};

void expect_screen(const Screen &actual, const Screen &expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(actual[k], expected[k]) << "column " << k % 80 << " row " << k / 80;
}

TEST_F(MonochartOnMda, ShowsBothChartsUntilAKeyEachThenAnEmptyMode7Screen) {
    snapshot();
    m->keys({'x'});
    snapshot();
    m->keys({0x1B});

    EXPECT_EQ(run(), 0);

    ASSERT_EQ(screens.size(), 2u);
    expect_screen(screens[0], expected_first_screen());
    expect_screen(screens[1], expected_second_screen());
    EXPECT_EQ(modes_set(*m), (std::vector<int>{7, 7, 7}));
    Screen last = as_screen(m->bytes_at(mda_segment, 0, screen_bytes));
    for (const Cell &cell : last)
        ASSERT_EQ(cell, last[0]) << "the last mode set leaves an empty screen";
    EXPECT_NE(last[0].character, 0xB1);
    EXPECT_TRUE(m->stderr_text().empty());
}

TEST_F(MonochartOnMda, LabelsAreLowerCaseWithALeadingZeroInTheirOwnAttribute) {
    snapshot();
    m->keys({'x', 'y'});
    run();

    ASSERT_FALSE(screens.empty());
    Screen &first = screens[0];
    struct Label {
        int code;
        const char *text;
    };
    for (Label label :
         {Label{0x00, "00"}, Label{0x0a, "0a"}, Label{0x7f, "7f"}, Label{0xff, "ff"}}) {
        int column = 8 + 2 * (label.code % 32), row = 10 + label.code / 32;
        EXPECT_EQ(at(first, column, row), (Cell{uint8_t(label.text[0]), uint8_t(label.code)}));
        EXPECT_EQ(at(first, column + 1, row), (Cell{uint8_t(label.text[1]), uint8_t(label.code)}));
    }
    // Control codes are stored as glyphs like any other code.
    for (int code : {0x00, 0x07, 0x0A, 0x0D, 0x1B})
        EXPECT_EQ(at(first, 8 + 2 * code, 1), (Cell{uint8_t(code), 0x0F}));
}

TEST_F(MonochartOnMda, AnExtendedKeyAtTheFirstWaitAlsoEndsTheSecond) {
    m->key_names({"Alt+B"}); // 00h then 30h: two codes, two waits

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(modes_set(*m), (std::vector<int>{7, 7, 7}));
}

struct WrongMode {
    const char *preset;
    int mode;
};

class MonochartOutsideMode7 : public ::testing::TestWithParam<WrongMode> {};

TEST_P(MonochartOutsideMode7, RefusesWithAMessageAndLeavesTheScreenAlone) {
    BoundMachine m(GetParam().preset, GetParam().mode);
    for (uint32_t k = 0; k < 0x8000; ++k)
        m.machine().write_memory(0xB0000 + k * 2, uint8_t(k));
    auto before_mda = m.bytes_at(0xB000, 0, 0x8000);
    auto before_cga = m.bytes_at(0xB800, 0, 0x4000);
    m.keys({'x', 'y'});

    int code = -1;
    try {
        code = monochart_main(1, nullptr);
    } catch (const sim::KeysExhausted &) {
        ADD_FAILURE() << "read a key";
    }

    EXPECT_EQ(code, 1);
    EXPECT_EQ(m.stderr_text(), "Not in MDA mono mode. Aborting.\n");
    EXPECT_TRUE(modes_set(m).empty());
    for (const auto &event : m.interrupts())
        EXPECT_FALSE(event.number == 0x21 && sim::hi(event.in.ax) == 0x08) << "read a key";
    EXPECT_EQ(m.bytes_at(0xB000, 0, 0x8000), before_mda);
    EXPECT_EQ(m.bytes_at(0xB800, 0, 0x4000), before_cga);
    EXPECT_TRUE(m.port_writes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, MonochartOutsideMode7,
                         ::testing::Values(WrongMode{"cga", 3}, WrongMode{"cga+mda", 3},
                                           WrongMode{"cga", 5}, WrongMode{"vga", 0x13}));

} // namespace
