// The character generators of the simulated adapters, made from the drawn
// 8x8 font (tabulated by the font compiler at build time).
//
// The codes whose shapes the hardware's users rely on sit where PC software
// expects them: shades at B0h-B2h, the single and double line-drawing set at
// B3h-DAh and the blocks at DBh-DFh. Those pieces come from the font's own
// line-drawing and block glyphs; the pieces that mix single and double lines
// are drawn here by the font's conventions (single lines on row 3 and column
// 3, double lines on rows 2 and 4 and columns 2 and 4, running to the edges).
// Every other code shows the font's glyph of the same code.
//
// The MDA's 14-line cells stretch the 8 rows: the top and bottom rows once,
// the six between twice. Line-drawing pieces stretch the other way, around
// their lines, so the lines stay one scan line thin and still reach the top
// and bottom of the cell to join the next row's pieces.
//
// The VGA's 16-line cells (mode 7) take the 14-line glyphs the way a VGA
// BIOS's 8x16 font relates to its 8x14 one: one blank line above and one
// below, so text keeps its shape and sits in the middle of the taller cell;
// the line-drawing and block pieces (B0h-DFh) instead repeat their first and
// last lines, so they still reach the cell's edges and join the rows above
// and below.
#include "sim/monitor/character_rom.h"

#include <algorithm>
#include <array>

// The drawn font, tabulated at build time.
extern const uint8_t drawn_font_8x8[2048];

namespace sim {

namespace {

using Rom8 = std::array<uint8_t, 256 * kCgaGlyphRows>;
using Rom14 = std::array<uint8_t, 256 * kMdaGlyphRows>;
using Rom16 = std::array<uint8_t, 256 * kVgaGlyphRows>;

// Codes of the PC's line and block set and the drawn font's glyph for each.
struct Copied {
    uint8_t code, font_code;
};
constexpr Copied kFromFont[] = {
    {0xB0, 0x9B}, {0xB1, 0x9C}, {0xB2, 0x9D},                             // shades
    {0xC4, 0x80}, {0xB3, 0x81}, {0xDA, 0x82}, {0xBF, 0x83}, {0xC0, 0x84}, // single
    {0xD9, 0x85}, {0xC3, 0x86}, {0xB4, 0x87}, {0xC2, 0x88}, {0xC1, 0x89}, {0xC5, 0x8A},
    {0xCD, 0x8B}, {0xBA, 0x8C}, {0xC9, 0x8D}, {0xBB, 0x8E}, {0xC8, 0x8F}, // double
    {0xBC, 0x90}, {0xCC, 0x91}, {0xB9, 0x92}, {0xCB, 0x93}, {0xCA, 0x94}, {0xCE, 0x95},
    {0xDB, 0x96}, {0xDF, 0x97}, {0xDC, 0x98}, {0xDD, 0x99}, {0xDE, 0x9A}, // blocks
};

// A straight stroke of a line-drawing piece: a row from column `from` to
// `to`, or a column from row `from` to `to`.
struct Stroke {
    bool horizontal;
    int at, from, to;
};
constexpr Stroke H(int row, int from, int to) {
    return {true, row, from, to};
}
constexpr Stroke V(int column, int from, int to) {
    return {false, column, from, to};
}

struct Mixed {
    uint8_t code;
    Stroke strokes[4];
    int count;
};
// Single lines: row 3, column 3. Double lines: rows 2 and 4, columns 2 and 4.
constexpr Mixed kMixed[] = {
    {0xB5, {V(3, 0, 7), H(2, 0, 3), H(4, 0, 3)}, 3}, // vertical, double left
    {0xB6, {V(2, 0, 7), V(4, 0, 7), H(3, 0, 2)}, 3}, // double vertical, left
    {0xB7, {H(3, 0, 4), V(2, 3, 7), V(4, 3, 7)}, 3}, // double down, left
    {0xB8, {H(2, 0, 3), H(4, 0, 3), V(3, 2, 7)}, 3}, // down, double left
    {0xBD, {V(2, 0, 3), V(4, 0, 3), H(3, 0, 4)}, 3}, // double up, left
    {0xBE, {V(3, 0, 4), H(2, 0, 3), H(4, 0, 3)}, 3}, // up, double left
    {0xC6, {V(3, 0, 7), H(2, 3, 7), H(4, 3, 7)}, 3}, // vertical, double right
    {0xC7, {V(2, 0, 7), V(4, 0, 7), H(3, 4, 7)}, 3}, // double vertical, right
    {0xCF, {H(2, 0, 7), H(4, 0, 7), V(3, 0, 2)}, 3}, // up, double horizontal
    {0xD0, {H(3, 0, 7), V(2, 0, 3), V(4, 0, 3)}, 3}, // double up, horizontal
    {0xD1, {H(2, 0, 7), H(4, 0, 7), V(3, 4, 7)}, 3}, // down, double horizontal
    {0xD2, {H(3, 0, 7), V(2, 3, 7), V(4, 3, 7)}, 3}, // double down, horizontal
    {0xD3, {V(2, 0, 3), V(4, 0, 3), H(3, 2, 7)}, 3}, // double up, right
    {0xD4, {V(3, 0, 4), H(2, 3, 7), H(4, 3, 7)}, 3}, // up, double right
    {0xD5, {H(2, 3, 7), H(4, 3, 7), V(3, 2, 7)}, 3}, // down, double right
    {0xD6, {H(3, 2, 7), V(2, 3, 7), V(4, 3, 7)}, 3}, // double down, right
    {0xD7, {V(2, 0, 7), V(4, 0, 7), H(3, 0, 7)}, 3}, // double vertical, horizontal
    {0xD8, {V(3, 0, 7), H(2, 0, 7), H(4, 0, 7)}, 3}, // vertical, double horizontal
};

void draw_stroke(uint8_t *glyph, const Stroke &s) {
    for (int i = s.from; i <= s.to; ++i) {
        if (s.horizontal)
            glyph[s.at] |= static_cast<uint8_t>(0x80 >> i);
        else
            glyph[i] |= static_cast<uint8_t>(0x80 >> s.at);
    }
}

Rom8 make_cga_rom() {
    Rom8 rom;
    std::copy(drawn_font_8x8, drawn_font_8x8 + rom.size(), rom.begin());
    for (const Copied &c : kFromFont)
        std::copy_n(drawn_font_8x8 + c.font_code * kCgaGlyphRows, kCgaGlyphRows,
                    rom.begin() + c.code * kCgaGlyphRows);
    for (const Mixed &m : kMixed) {
        uint8_t *glyph = rom.data() + m.code * kCgaGlyphRows;
        std::fill_n(glyph, kCgaGlyphRows, 0);
        for (int i = 0; i < m.count; ++i)
            draw_stroke(glyph, m.strokes[i]);
    }
    return rom;
}

const Rom8 &cga_rom() {
    static const Rom8 rom = make_cga_rom();
    return rom;
}

// The line-drawing pieces: the font's own and their copies at B3h-DAh.
bool is_line_piece(int code) {
    return (code >= 0x80 && code <= 0x95) || (code >= 0xB3 && code <= 0xDA);
}

// Source row of each of the 14 lines of an MDA cell.
constexpr int kTextRows[kMdaGlyphRows] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7};
// Lines (rows 2, 3, 4) on lines 5, 6 and 7, near the middle of the cell.
constexpr int kLineRows[kMdaGlyphRows] = {0, 0, 1, 1, 1, 2, 3, 4, 5, 5, 6, 6, 7, 7};

Rom14 make_mda_rom() {
    const Rom8 &cga = cga_rom();
    Rom14 rom{};
    for (int code = 0; code < 256; ++code) {
        const int *rows = is_line_piece(code) ? kLineRows : kTextRows;
        for (int line = 0; line < kMdaGlyphRows; ++line)
            rom[code * kMdaGlyphRows + line] = cga[code * kCgaGlyphRows + rows[line]];
    }
    return rom;
}

const Rom14 &mda_rom() {
    static const Rom14 rom = make_mda_rom();
    return rom;
}

// The pieces that fill their cell to the edges: shades, lines and blocks.
bool reaches_cell_edges(int code) {
    return code >= 0xB0 && code <= 0xDF;
}

Rom16 make_vga_rom() {
    const Rom14 &mda = mda_rom();
    Rom16 rom{};
    for (int code = 0; code < 256; ++code) {
        const uint8_t *glyph = mda.data() + code * kMdaGlyphRows;
        uint8_t *out = rom.data() + code * kVgaGlyphRows;
        std::copy_n(glyph, kMdaGlyphRows, out + 1);
        if (reaches_cell_edges(code)) {
            out[0] = glyph[0];
            out[kVgaGlyphRows - 1] = glyph[kMdaGlyphRows - 1];
        }
    }
    return rom;
}

} // namespace

const uint8_t *cga_font_rom() {
    return cga_rom().data();
}

const uint8_t *mda_font_rom() {
    return mda_rom().data();
}

const uint8_t *vga_font_rom() {
    static const Rom16 rom = make_vga_rom();
    return rom.data();
}

} // namespace sim
