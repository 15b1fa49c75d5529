// Glyphs drawn by hand in a text file: "glyph HH LINES", then the glyph's
// lines, '#' a lit dot and '.' a dark one; blank lines and lines starting
// with ';' are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rom.h"

struct DrawnGlyph {
    int code;
    std::vector<uint8_t> lines; // bit 7 the leftmost dot
};

// The file's glyphs; throws std::runtime_error naming the file and line on
// bad input, a line count that is not one of `heights` or a glyph drawn twice.
std::vector<DrawnGlyph> read_drawn_glyphs(const std::string &path, const std::vector<int> &heights);

// Puts the glyphs of the ROM's line count into it.
void add_drawn_glyphs(const std::vector<DrawnGlyph> &glyphs, Rom &rom);
