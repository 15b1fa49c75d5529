// A bit key on a test screen redraws only the status characters it changes:
// the bytes of a character it leaves alone are not written again, those of
// the one it changes end as a whole redraw leaves them. Observed by marking
// two cells of the status at the key wait before the flip.
#include "screens_fixture.h"

#include "screens/graphics_tests.h"
#include "screens/test_160x100.h"
#include "screens/text_mode_test.h"

#include <functional>
#include <set>

using namespace screen_tests;

namespace {

const uint8_t mark = 0x5A; // a byte no status glyph of these lines has in its place

// The video memory offsets of one status character's cell.
using CellBytes = std::function<std::set<uint16_t>(uint16_t line, uint16_t column)>;

std::set<uint16_t> graphics_cell(uint16_t, uint16_t column) {
    std::set<uint16_t> bytes;
    for (uint16_t i = 0; i < 8; ++i)
        for (uint16_t k = 0; k < 2; ++k)
            bytes.insert(uint16_t(2 * column + k + (i / 2) * 80 + (i % 2) * 0x2000));
    return bytes;
}

std::set<uint16_t> large_cell(uint16_t line, uint16_t column) {
    std::set<uint16_t> bytes;
    for (uint16_t i = 0; i < 8; ++i)
        for (uint16_t k = 0; k < 8; ++k)
            bytes.insert(uint16_t(line * 1280 + 8 * column + 160 * i + k));
    return bytes;
}

std::set<uint16_t> text_cell(uint16_t, uint16_t column) {
    return {uint16_t(2 * column), uint16_t(2 * column + 1)};
}

struct Cell {
    uint16_t line, column;
};

struct RedrawCase {
    const char *name;
    std::function<void()> screen;
    char key;
    Cell changed;   // a character the key changes
    Cell unchanged; // and one it leaves as it is
    CellBytes cell_bytes;
    uint16_t status_bytes; // from B800:0000, covering the whole status
};

const RedrawCase redraw_cases[] = {
    // Control reg=2a -> 2e in mode 4, 3e -> 3f in mode 6.
    {"mode4", [] { test_320x200_mode(4); }, '2', {0, 13}, {0, 0}, graphics_cell, 0x2000 + 320},
    {"mode6", [] { test_640x200_mode(); }, '0', {0, 13}, {0, 27}, graphics_cell, 0x2000 + 320},
    // Colour reg= 30 -> 70 on the second line of large type.
    {"large", [] { test_160x100_mode(); }, 'g', {1, 12}, {0, 12}, large_cell, 2 * 1280},
    // Colour reg=30 -> 31 on row 0 of text.
    {"text", [] { test_text_mode(3); }, 'a', {0, 27}, {0, 12}, text_cell, 80},
};

void PrintTo(const RedrawCase &c, std::ostream *out) {
    *out << c.name;
}

class StatusRedraw : public ::testing::TestWithParam<RedrawCase> {};

// The status bytes at the wait after the key, with or without the two cells
// marked at the wait before it.
std::vector<uint8_t> status_after_flip(const RedrawCase &c, bool marked) {
    auto m = fresh_machine("cga");
    BoundMachine *machine = m.get();
    machine->at_next_key_wait([machine, &c, marked] {
        if (!marked)
            return;
        for (const Cell &cell : {c.changed, c.unchanged})
            for (uint16_t offset : c.cell_bytes(cell.line, cell.column))
                machine->machine().write_memory(0xB8000 + offset, mark);
    });
    m->keys({uint8_t(c.key)});
    auto after = snapshots();
    snapshot_at_next_wait(*m, after, cga_segment, 0, c.status_bytes);
    m->key_names({"Esc"});
    run_screen(c.screen);
    EXPECT_EQ(after->taken.size(), 1u);
    return after->taken.empty() ? std::vector<uint8_t>() : after->taken[0];
}

TEST_P(StatusRedraw, AFlipDrawsOnlyTheCharactersItChanges) {
    const RedrawCase &c = GetParam();
    std::vector<uint8_t> whole = status_after_flip(c, false);
    std::vector<uint8_t> marked = status_after_flip(c, true);
    ASSERT_EQ(whole.size(), c.status_bytes);
    ASSERT_EQ(marked.size(), c.status_bytes);
    std::set<uint16_t> kept = c.cell_bytes(c.unchanged.line, c.unchanged.column);
    bool mark_shows = false;
    for (uint16_t k : kept)
        mark_shows = mark_shows || whole[k] != mark;
    ASSERT_TRUE(mark_shows) << "the mark must differ from the cell it covers";
    for (uint16_t k = 0; k < c.status_bytes; ++k) {
        uint8_t expected = kept.count(k) ? mark : whole[k];
        ASSERT_EQ(marked[k], expected)
            << "byte " << k << (kept.count(k) ? " of the unchanged cell" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(TestScreens, StatusRedraw, ::testing::ValuesIn(redraw_cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
