/*
 * Answers, one pixel at a time, whether a line of text is lit there, by looking the letter up in a
 * small table of shapes; no bitmap is built.
 */
#include "caption.h"

namespace testcard {

namespace {

struct Glyph {
    char letter;
    const char *rows[glyph_height];
};

constexpr Glyph glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

const Glyph *find(char letter) {
    for (const Glyph &glyph : glyphs)
        if (glyph.letter == letter)
            return &glyph;
    return nullptr;
}

} // namespace

int caption_width(const std::string &text) {
    // Two letters give 2 * 6 - 1 = 11; without the empty case the result would be -1.
    return text.empty() ? 0 : static_cast<int>(text.size()) * glyph_advance - 1;
}

bool caption_lit(const std::string &text, int column, int row) {
    if (column < 0 || row < 0 || row >= glyph_height || column >= caption_width(text))
        return false;
    const int within = column % glyph_advance;
    if (within >= glyph_width)
        return false;
    // Column 8 is pixel 2 of letter 1; the range check above keeps this index inside the text.
    const Glyph *glyph = find(text[column / glyph_advance]);
    return glyph && glyph->rows[row][within] == '#';
}

} // namespace testcard
