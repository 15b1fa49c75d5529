// The character generators: the glyphs whose shapes the hardware's users
// rely on, and the line-drawing set joining across cell edges on every ROM.
#include <bit>
#include <cctype>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render_fixtures.h"

namespace {

const uint8_t *cga_glyph(int code) {
    return sim::cga_font_rom() + code * sim::kCgaGlyphRows;
}
const uint8_t *mda_glyph(int code) {
    return sim::mda_font_rom() + code * sim::kMdaGlyphRows;
}

const uint8_t *vga_glyph(int code) {
    return sim::vga_font_rom() + code * sim::kVgaGlyphRows;
}

int dots(uint8_t bits) {
    return __builtin_popcount(bits);
}

TEST(CharacterRom, BlocksAreExact) {
    for (int row = 0; row < sim::kCgaGlyphRows; ++row) {
        EXPECT_EQ(cga_glyph(0xDB)[row], 0xFF) << row;
        EXPECT_EQ(cga_glyph(0xDD)[row], 0xF0) << row;
        EXPECT_EQ(cga_glyph(0xDE)[row], 0x0F) << row; // the 160x100 mode's pixel pair
        EXPECT_EQ(cga_glyph(0xDF)[row], row < 4 ? 0xFF : 0x00) << row;
        EXPECT_EQ(cga_glyph(0xDC)[row], row < 4 ? 0x00 : 0xFF) << row;
        EXPECT_EQ(cga_glyph(0x20)[row], 0x00) << row;
    }
    for (int line = 0; line < sim::kMdaGlyphRows; ++line) {
        EXPECT_EQ(mda_glyph(0xDE)[line], 0x0F) << line;
        EXPECT_EQ(mda_glyph(0xDB)[line], 0xFF) << line;
        EXPECT_EQ(mda_glyph(0xDF)[line], line < 7 ? 0xFF : 0x00) << line;
        EXPECT_EQ(mda_glyph(0xDC)[line], line < 7 ? 0x00 : 0xFF) << line;
    }
}

TEST(CharacterRom, ShadesGrowDarkerWithMediumAtHalf) {
    int light = 0, medium = 0, dark = 0;
    for (int row = 0; row < sim::kCgaGlyphRows; ++row) {
        light += dots(cga_glyph(0xB0)[row]);
        medium += dots(cga_glyph(0xB1)[row]);
        dark += dots(cga_glyph(0xB2)[row]);
        // Medium shade: a checkerboard, each row the inverse of the one above.
        if (row > 0) {
            EXPECT_EQ(cga_glyph(0xB1)[row], static_cast<uint8_t>(~cga_glyph(0xB1)[row - 1]));
        }
    }
    EXPECT_EQ(medium, 32);
    EXPECT_LT(light, medium);
    EXPECT_GT(dark, medium);
}

TEST(CharacterRom, SlashRisesToTheRight) {
    int top_row = -1, bottom_row = -1;
    for (int row = 0; row < sim::kCgaGlyphRows; ++row)
        if (cga_glyph(0x2F)[row]) {
            if (top_row < 0)
                top_row = row;
            bottom_row = row;
        }
    ASSERT_GE(top_row, 0);
    ASSERT_GT(bottom_row, top_row);
    // The top row's dots lie right of (lower bits than) the bottom row's.
    EXPECT_LT(cga_glyph(0x2F)[top_row], cga_glyph(0x2F)[bottom_row]);
}

// A line-drawing piece by its four arms: 0 none, 1 single, 2 double.
struct Piece {
    int code;
    int up, down, left, right;
};

// The lines crossing an edge: the runs of lit dots along it (a line may be
// more than one dot thick; a double line is two runs).
int runs(const std::vector<bool> &edge) {
    int count = 0;
    for (size_t k = 0; k < edge.size(); ++k)
        count += edge[k] && (k == 0 || !edge[k - 1]);
    return count;
}

struct Edges {
    int up, down, left, right;
};

Edges edges_of(const uint8_t *glyph, int lines) {
    std::vector<bool> top, bottom, left, right;
    for (int dot = 0; dot < 8; ++dot) {
        top.push_back(glyph[0] & (0x80 >> dot));
        bottom.push_back(glyph[lines - 1] & (0x80 >> dot));
    }
    for (int line = 0; line < lines; ++line) {
        left.push_back(glyph[line] & 0x80);
        right.push_back(glyph[line] & 0x01);
    }
    return {runs(top), runs(bottom), runs(left), runs(right)};
}

class LinePiece : public testing::TestWithParam<Piece> {};

TEST_P(LinePiece, ReachesTheCellEdgesOfItsArms) {
    const Piece &p = GetParam();
    struct Form {
        const uint8_t *glyph;
        int lines;
        const char *name;
    } forms[] = {{cga_glyph(p.code), sim::kCgaGlyphRows, "8x8"},
                 {mda_glyph(p.code), sim::kMdaGlyphRows, "8x14"},
                 {vga_glyph(p.code), sim::kVgaGlyphRows, "8x16"}};
    for (const Form &f : forms) {
        Edges e = edges_of(f.glyph, f.lines);
        EXPECT_EQ(e.up, p.up) << f.name << " top edge";
        EXPECT_EQ(e.down, p.down) << f.name << " bottom edge";
        EXPECT_EQ(e.left, p.left) << f.name << " left edge";
        EXPECT_EQ(e.right, p.right) << f.name << " right edge";
    }

    // On the MDA the 9th dot carries the right arm on to the next cell.
    sim::MdaState mda = render_test::mda_in_mode_7();
    render_test::put_cell(mda, 0, 0, static_cast<uint8_t>(p.code), 0x07);
    sim::IndexedFrame pic = sim::scan_mda(mda, 0);
    std::vector<bool> ninth;
    for (int line = 0; line < sim::kMdaGlyphRows; ++line)
        ninth.push_back(render_test::mda_dot(pic, 8, line) == sim::kMonoNormal);
    EXPECT_EQ(runs(ninth), p.code >= 0xC0 ? p.right : 0) << "9th-column lines";
}

INSTANTIATE_TEST_SUITE_P(
    BoxDrawing, LinePiece,
    testing::Values(Piece{0xB3, 1, 1, 0, 0}, Piece{0xB4, 1, 1, 1, 0}, Piece{0xB5, 1, 1, 2, 0},
                    Piece{0xB6, 2, 2, 1, 0}, Piece{0xB7, 0, 2, 1, 0}, Piece{0xB8, 0, 1, 2, 0},
                    Piece{0xB9, 2, 2, 2, 0}, Piece{0xBA, 2, 2, 0, 0}, Piece{0xBB, 0, 2, 2, 0},
                    Piece{0xBC, 2, 0, 2, 0}, Piece{0xBD, 2, 0, 1, 0}, Piece{0xBE, 1, 0, 2, 0},
                    Piece{0xBF, 0, 1, 1, 0}, Piece{0xC0, 1, 0, 0, 1}, Piece{0xC1, 1, 0, 1, 1},
                    Piece{0xC2, 0, 1, 1, 1}, Piece{0xC3, 1, 1, 0, 1}, Piece{0xC4, 0, 0, 1, 1},
                    Piece{0xC5, 1, 1, 1, 1}, Piece{0xC6, 1, 1, 0, 2}, Piece{0xC7, 2, 2, 0, 1},
                    Piece{0xC8, 2, 0, 0, 2}, Piece{0xC9, 0, 2, 0, 2}, Piece{0xCA, 2, 0, 2, 2},
                    Piece{0xCB, 0, 2, 2, 2}, Piece{0xCC, 2, 2, 0, 2}, Piece{0xCD, 0, 0, 2, 2},
                    Piece{0xCE, 2, 2, 2, 2}, Piece{0xCF, 1, 0, 2, 2}, Piece{0xD0, 2, 0, 1, 1},
                    Piece{0xD1, 0, 1, 2, 2}, Piece{0xD2, 0, 2, 1, 1}, Piece{0xD3, 2, 0, 0, 1},
                    Piece{0xD4, 1, 0, 0, 2}, Piece{0xD5, 0, 1, 0, 2}, Piece{0xD6, 0, 2, 0, 1},
                    Piece{0xD7, 2, 2, 1, 1}, Piece{0xD8, 1, 1, 2, 2}, Piece{0xD9, 1, 0, 1, 0},
                    Piece{0xDA, 0, 1, 0, 1}),
    [](const auto &info) {
        char name[8];
        std::snprintf(name, sizeof name, "code_%02X", info.param.code);
        return std::string(name);
    });

// The bottom corners of a double-line box nest their two lines: the outer
// vertical line (left in C8h, right in BCh) turns into the lower horizontal
// line, one unbroken run down its column; the inner one turns into the upper
// horizontal line, and the lower one crosses its column again below a gap.
// On every ROM.
TEST(CharacterRom, DoubleBoxCornersNestTheirTwoLines) {
    auto column_runs = [](const uint8_t *glyph, int lines, uint8_t column) {
        std::vector<bool> lit;
        for (int line = 0; line < lines; ++line)
            lit.push_back(glyph[line] & column);
        return runs(lit);
    };
    const std::pair<const uint8_t *, int> roms[] = {{sim::cga_font_rom(), sim::kCgaGlyphRows},
                                                    {sim::mda_font_rom(), sim::kMdaGlyphRows},
                                                    {sim::vga_font_rom(), sim::kVgaGlyphRows}};
    for (auto [rom, lines] : roms) {
        for (int code : {0xC8, 0xBC}) {
            const uint8_t *g = rom + code * lines;
            // The two lines' columns: the first dot of each run on the top line.
            std::vector<uint8_t> columns;
            for (int dot = 0; dot < 8; ++dot)
                if ((g[0] & (0x80 >> dot)) && (dot == 0 || !(g[0] & (0x80 >> (dot - 1)))))
                    columns.push_back(uint8_t(0x80 >> dot));
            ASSERT_EQ(columns.size(), 2u) << lines << " lines, code " << code;
            uint8_t outer = code == 0xC8 ? columns[0] : columns[1];
            uint8_t inner = code == 0xC8 ? columns[1] : columns[0];
            EXPECT_EQ(column_runs(g, lines, outer), 1) << lines << " lines, code " << code;
            EXPECT_EQ(column_runs(g, lines, inner), 2) << lines << " lines, code " << code;
        }
    }
}

// The VGA's 16-line cells of mode 7: letters and digits sit inside the
// cell, with blank lines above and below; the shades, lines and blocks (B0h-DFh) that reach
// an edge of the 14-line cell reach it in the taller cell too, so boxes
// still join from row to row.
TEST(CharacterRom, SixteenLineFormKeepsTextInsideAndPiecesAtTheEdges) {
    for (int code = 0x30; code < 0x7B; ++code) {
        if (!std::isalnum(code))
            continue;
        EXPECT_EQ(vga_glyph(code)[0], 0) << code;
        EXPECT_EQ(vga_glyph(code)[15], 0) << code;
    }
    for (int code = 0xB0; code <= 0xDF; ++code) {
        EXPECT_EQ(vga_glyph(code)[0] != 0, mda_glyph(code)[0] != 0) << code;
        EXPECT_EQ(vga_glyph(code)[15] != 0, mda_glyph(code)[13] != 0) << code;
    }
    for (int line = 0; line < sim::kVgaGlyphRows; ++line) {
        EXPECT_EQ(vga_glyph(0xDB)[line], 0xFF) << line; // full block
        EXPECT_NE(vga_glyph(0xBA)[line], 0x00) << line; // double vertical line
        EXPECT_EQ(vga_glyph(0x20)[line], 0x00) << line;
    }
}

// Code page 437 where the hardware's users expect it: 00h, 20h and FFh
// blank, every other code drawn (the smileys and signs below 20h, the house
// at 7Fh, the accented letters, lines and Greek letters above), on every ROM.
TEST(CharacterRom, EveryCodeButTheBlanksIsDrawn) {
    const std::pair<const uint8_t *, int> roms[] = {{sim::cga_font_rom(), sim::kCgaGlyphRows},
                                                    {sim::mda_font_rom(), sim::kMdaGlyphRows},
                                                    {sim::vga_font_rom(), sim::kVgaGlyphRows}};
    for (auto [rom, lines] : roms)
        for (int code = 0; code < 256; ++code) {
            int lit = 0;
            for (int line = 0; line < lines; ++line)
                lit += dots(rom[code * lines + line]);
            bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
            EXPECT_EQ(lit == 0, blank) << lines << " lines, code " << code;
        }
}

} // namespace
