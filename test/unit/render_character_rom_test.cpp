// The character generators: the glyphs whose shapes the hardware's users
// rely on, and the line-drawing set joining across cell edges on both ROMs.
#include <bit>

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

// The dots an arm leaves on the edge it reaches: single lines on row or
// column 3, double lines on 2 and 4 (bit 7 is column 0).
uint8_t edge_bits(int arm) {
    return arm == 0 ? 0x00 : arm == 1 ? 0x10 : 0x28;
}

class LinePiece : public testing::TestWithParam<Piece> {};

TEST_P(LinePiece, ReachesTheCellEdgesOfItsArms) {
    const Piece &p = GetParam();
    const uint8_t *g = cga_glyph(p.code);
    EXPECT_EQ(g[0], edge_bits(p.up)) << "top edge";
    EXPECT_EQ(g[7], edge_bits(p.down)) << "bottom edge";
    uint8_t left = 0, right = 0;
    for (int row = 0; row < 8; ++row) {
        left |= static_cast<uint8_t>(((g[row] >> 7) & 1) << (7 - row));
        right |= static_cast<uint8_t>((g[row] & 1) << (7 - row));
    }
    EXPECT_EQ(left, edge_bits(p.left)) << "left edge, rows as bits";
    EXPECT_EQ(right, edge_bits(p.right)) << "right edge, rows as bits";

    // On the MDA the vertical arms run through the top and bottom lines and
    // the 9th dot carries the right arm on to the next cell.
    const uint8_t *m = mda_glyph(p.code);
    EXPECT_EQ(m[0], edge_bits(p.up));
    EXPECT_EQ(m[sim::kMdaGlyphRows - 1], edge_bits(p.down));
    sim::MdaState mda = render_test::mda_in_mode_7();
    render_test::put_cell(mda, 0, 0, static_cast<uint8_t>(p.code), 0x07);
    sim::IndexedFrame pic = sim::scan_mda(mda, 0);
    int lit_ninth = 0;
    for (int line = 0; line < sim::kMdaGlyphRows; ++line)
        lit_ninth += render_test::mda_dot(pic, 8, line) == sim::kMonoNormal;
    EXPECT_EQ(lit_ninth, p.code >= 0xC0 ? p.right : 0) << "9th-column lines";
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

// The bottom corners of a double-line box: the outer line turns at column
// 2 (or 4) and row 4, the inner one at column 4 (or 2) and row 2.
TEST(CharacterRom, DoubleBoxCornersNestTheirTwoLines) {
    const uint8_t up_right[8] = {0x28, 0x28, 0x2F, 0x20, 0x3F, 0x00, 0x00, 0x00}; // C8h
    const uint8_t up_left[8] = {0x28, 0x28, 0xE8, 0x08, 0xF8, 0x00, 0x00, 0x00};  // BCh
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(cga_glyph(0xC8)[row], up_right[row]) << row;
        EXPECT_EQ(cga_glyph(0xBC)[row], up_left[row]) << row;
    }
}

// The VGA's 16-line cells of mode 7: text keeps its 14-line shape with a
// blank line above and below; the shades, lines and blocks (B0h-DFh) reach
// both edges of the taller cell, so boxes still join from row to row.
TEST(CharacterRom, SixteenLineFormCentresTextAndStretchesPiecesToTheEdges) {
    for (int code = 0; code < 256; ++code) {
        bool piece = code >= 0xB0 && code <= 0xDF;
        for (int line = 0; line < sim::kMdaGlyphRows; ++line)
            EXPECT_EQ(vga_glyph(code)[line + 1], mda_glyph(code)[line]) << code << " " << line;
        EXPECT_EQ(vga_glyph(code)[0], piece ? mda_glyph(code)[0] : 0) << code;
        EXPECT_EQ(vga_glyph(code)[15], piece ? mda_glyph(code)[13] : 0) << code;
    }
    for (int line = 0; line < sim::kVgaGlyphRows; ++line) {
        EXPECT_EQ(vga_glyph(0xDB)[line], 0xFF) << line; // full block
        EXPECT_NE(vga_glyph(0xBA)[line], 0x00) << line; // double vertical line
        EXPECT_EQ(vga_glyph(0x20)[line], 0x00) << line;
    }
}

} // namespace
