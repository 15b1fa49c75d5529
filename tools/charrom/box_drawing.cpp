#include "box_drawing.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

enum Line : uint8_t { kNone, kSingle, kDouble };

// Which line leaves each box glyph upwards, downwards, to the left and to
// the right.
struct Arms {
    Line up, down, left, right;
};

constexpr int kFirstBox = 0xB3, kLastBox = 0xDA;
constexpr Line o = kNone, s = kSingle, d = kDouble;
constexpr std::array<Arms, kLastBox - kFirstBox + 1> kBoxArms = {{
    {s, s, o, o}, {s, s, s, o}, {s, s, d, o}, {d, d, s, o}, {o, d, s, o}, // B3h-B7h
    {o, s, d, o}, {d, d, d, o}, {d, d, o, o}, {o, d, d, o}, {d, o, d, o}, // B8h-BCh
    {d, o, s, o}, {s, o, d, o}, {o, s, s, o}, {s, o, o, s}, {s, o, s, s}, // BDh-C1h
    {o, s, s, s}, {s, s, o, s}, {o, o, s, s}, {s, s, s, s}, {s, s, o, d}, // C2h-C6h
    {d, d, o, s}, {d, o, o, d}, {o, d, o, d}, {d, o, d, d}, {o, d, d, d}, // C7h-CBh
    {d, d, o, d}, {o, o, d, d}, {d, d, d, d}, {s, o, d, d}, {d, o, s, s}, // CCh-D0h
    {o, s, d, d}, {o, d, s, s}, {d, o, o, s}, {s, o, o, d}, {o, s, o, d}, // D1h-D5h
    {o, d, o, s}, {d, d, s, s}, {s, s, d, d}, {s, o, s, o}, {o, s, o, s}, // D6h-DAh
}};

class Cell {
  public:
    Cell(Rom &rom, int code) : line_(rom.glyph(code)), rows_(rom.rows) {}
    void set(int x, int y, bool lit) {
        if (x < 0 || x > 7 || y < 0 || y >= rows_)
            return;
        if (lit)
            line_[y] = uint8_t(line_[y] | 0x80 >> x);
        else
            line_[y] = uint8_t(line_[y] & ~(0x80 >> x));
    }

  private:
    uint8_t *line_;
    int rows_;
};

void draw_box(Rom &rom, int code, Arms arms) {
    const int rows = rom.rows;
    const int lower = rows == 16 ? 7 : rows / 2; // the single line, the double's lower
    const int upper = lower - 2, between = lower - 1;
    const bool double_vertical = arms.up == kDouble || arms.down == kDouble;
    const bool double_horizontal = arms.left == kDouble || arms.right == kDouble;
    const bool horizontal = arms.left || arms.right, vertical = arms.up || arms.down;
    // Where the lines of the other direction lie: an arm reaches across them.
    const int left_edge = double_vertical ? 2 : 3, right_edge = double_vertical ? 6 : 4;
    const int top_edge = double_horizontal ? upper : lower;

    Cell cell(rom, code);
    std::fill_n(rom.glyph(code), rows, 0);
    auto vertical_arm = [&](Line line, int from, int to) {
        for (int y = from; y <= to; ++y)
            for (int x : line == kSingle ? std::array{3, 4, -1, -1} : std::array{2, 3, 5, 6})
                cell.set(x, y, true);
    };
    auto horizontal_arm = [&](Line line, int from, int to) {
        for (int x = from; x <= to; ++x) {
            cell.set(x, lower, true);
            if (line == kDouble)
                cell.set(x, upper, true);
        }
    };
    if (arms.up)
        vertical_arm(arms.up, 0, horizontal ? lower : rows - 1);
    if (arms.down)
        vertical_arm(arms.down, horizontal ? top_edge : 0, rows - 1);
    if (arms.left)
        horizontal_arm(arms.left, 0, vertical ? right_edge : 7);
    if (arms.right)
        horizontal_arm(arms.right, vertical ? left_edge : 0, 7);

    // A double line is two lines with a channel between them, open up to
    // the glyph's centre: where two double lines meet, each turns the corner
    // on its own, and a single line across a double one's channel stops at
    // it, unless the single line runs straight through.
    const int centre_row = double_horizontal ? between : lower;
    const bool straight_vertical = arms.up == kSingle && arms.down == kSingle;
    const bool straight_horizontal = arms.left == kSingle && arms.right == kSingle;
    auto open = [&](int x, int y) {
        bool on_single_vertical = straight_vertical && (x == 3 || x == 4);
        bool on_single_horizontal = straight_horizontal && y == lower;
        if (!on_single_vertical && !on_single_horizontal)
            cell.set(x, y, false);
    };
    if (arms.up == kDouble)
        for (int y = 0; y <= centre_row; ++y)
            open(4, y);
    if (arms.down == kDouble)
        for (int y = centre_row; y < rows; ++y)
            open(4, y);
    if (arms.left == kDouble)
        for (int x = 0; x <= (double_vertical ? 4 : left_edge - 1); ++x)
            open(x, between);
    if (arms.right == kDouble)
        for (int x = double_vertical ? 4 : right_edge + 1; x <= 7; ++x)
            open(x, between);
}

} // namespace

void draw_ruled_glyphs(Rom &rom) {
    for (int code = kFirstBox; code <= kLastBox; ++code)
        draw_box(rom, code, kBoxArms[size_t(code - kFirstBox)]);

    // The shades: a quarter, a half and three quarters of the dots lit, in
    // patterns that repeat every two lines so that neighbouring cells join.
    constexpr uint8_t kShades[3][2] = {{0x22, 0x88}, {0x55, 0xAA}, {0xDD, 0x77}};
    const int half = rom.rows / 2;
    for (int line = 0; line < rom.rows; ++line) {
        for (int shade = 0; shade < 3; ++shade)
            rom.glyph(0xB0 + shade)[line] = kShades[shade][line % 2];
        // The blocks are exact halves, as programs that build pictures from
        // them need.
        rom.glyph(0xDB)[line] = 0xFF;
        rom.glyph(0xDC)[line] = line >= half ? 0xFF : 0x00;
        rom.glyph(0xDD)[line] = 0xF0;
        rom.glyph(0xDE)[line] = 0x0F;
        rom.glyph(0xDF)[line] = line < half ? 0xFF : 0x00;
    }
}
