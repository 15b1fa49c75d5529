// The name shown in the black box of the card, in a small 5x7 letter shape
// of our own. Only the letters the card needs are drawn.
#pragma once

#include <string>

namespace testcard {

constexpr int glyph_width = 5;
constexpr int glyph_height = 7;
constexpr int glyph_advance = glyph_width + 1;

// Width of `text` in glyph pixels, without the space after the last letter.
int caption_width(const std::string &text);

// Whether glyph pixel (column, row) of `text` is lit; positions outside the
// text and unknown letters are dark.
bool caption_lit(const std::string &text, int column, int row);

} // namespace testcard
