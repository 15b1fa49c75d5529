/*
 * Parses glyphs from text into one byte a line and copies them over the glyphs already in a ROM.
 * Reading does the checking: a code below 256 and exactly as many bytes as the header promised are
 * what let the copy write without bounds checks of its own. Glyphs of another height are passed
 * over, so one list can serve several ROMs.
 */
#include "drawn_glyphs.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>
#include <utility>

std::vector<DrawnGlyph> read_drawn_glyphs(const std::string &path,
                                          const std::vector<int> &heights) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot open");
    std::string text;
    int number = 0;
    auto fail = [&](const std::string &what) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
    };
    std::vector<DrawnGlyph> glyphs;
    std::set<std::pair<size_t, int>> drawn;
    while (std::getline(in, text)) {
        ++number;
        if (text.empty() || text[0] == ';')
            continue;
        unsigned code = 0;
        int lines = 0;
        char rest = 0;
        // %c converts only if something other than white space follows the count, so a result of 2
        // means nothing is left over; "glyph 41 14 x" gives 3 and fails.
        if (std::sscanf(text.c_str(), "glyph %x %d %c", &code, &lines, &rest) != 2 ||
            code >= kCodes)
            fail("expected \"glyph HH LINES\"");
        if (std::find(heights.begin(), heights.end(), lines) == heights.end())
            fail("no ROM of " + std::to_string(lines) + " lines");
        // The height is part of the key, so one code can be drawn once for each height.
        if (!drawn.insert({size_t(lines), int(code)}).second)
            fail("the glyph is drawn twice");
        DrawnGlyph glyph{int(code), {}};
        for (int line = 0; line < lines; ++line) {
            ++number;
            if (!std::getline(in, text) || text.size() != 8 ||
                text.find_first_not_of(".#") != std::string::npos)
                fail("expected 8 dots, '#' or '.'");
            uint8_t bits = 0;
            // The first character goes to bit 7: "#......#" becomes 81h.
            for (int dot = 0; dot < 8; ++dot)
                if (text[size_t(dot)] == '#')
                    bits |= uint8_t(0x80 >> dot);
            glyph.lines.push_back(bits);
        }
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

void add_drawn_glyphs(const std::vector<DrawnGlyph> &glyphs, Rom &rom) {
    for (const DrawnGlyph &glyph : glyphs)
        if (int(glyph.lines.size()) == rom.rows)
            std::copy(glyph.lines.begin(), glyph.lines.end(), rom.glyph(glyph.code));
}
