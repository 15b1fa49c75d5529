/*
 * Parses font and take lines, then replays the takes to write glyphs into a ROM. The constructor
 * loads a font at its own line and checks a take against the fonts known so far, so a font line
 * must precede the takes that use it. fill runs the takes of one height in file order, which is
 * what lets a later one win. A take from the source "reduced" reads the finished 14-line ROM, so
 * that ROM has to be filled before the 8-line one.
 */
#include "glyph_sources.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cp437.h"
#include "line_reduction.h"

namespace {

constexpr const char *kReduced = "reduced";

// "HH" or "HH-HH"; false on anything else.
bool parse_codes(const std::string &word, std::vector<int> &codes) {
    size_t dash = word.find('-');
    auto hex = [](const std::string &text, int &value) {
        // At most two hex digits keeps a code within 0 to 255, the range Rom::glyph can address,
        // and leaves std::stoi nothing to throw on.
        if (text.empty() || text.size() > 2 ||
            text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        value = std::stoi(text, nullptr, 16);
        return true;
    };
    // Codes are appended only after both ends have passed: "20-7E" adds 95 codes, "41" just one,
    // and "7E-20" or "1-2-3" none.
    int first = 0, last = 0;
    if (dash == std::string::npos) {
        if (!hex(word, first))
            return false;
        last = first;
    } else if (!hex(word.substr(0, dash), first) || !hex(word.substr(dash + 1), last) ||
               last < first) {
        return false;
    }
    for (int code = first; code <= last; ++code)
        codes.push_back(code);
    return true;
}

} // namespace

GlyphSources::GlyphSources(const std::string &path, const std::string &font_dir) : path_(path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot open");
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // Without a ';' find gives npos, and substr then keeps the whole line.
        text = text.substr(0, text.find(';'));
        std::istringstream words(text);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        if (keyword == "font") {
            std::string name, file, encoding, extra;
            if (!(words >> name >> file >> encoding) || (words >> extra) ||
                (encoding != "cp437" && encoding != "unicode"))
                fail(line, "expected \"font NAME FILE cp437|unicode\"");
            // "reduced" is refused as a font name because a take's source of that name means the
            // 14-line ROM.
            if (name == kReduced || fonts_.count(name))
                fail(line, "the font name " + name + " is taken");
            fonts_[name] = {std::make_unique<PcfFont>(font_dir + "/" + file),
                            encoding == "unicode"};
        } else if (keyword == "take") {
            Take take{0, "", 0, 0, false, false, {}, line};
            std::string word;
            if (!(words >> take.rows >> take.source >> take.dx >> take.dy >> word))
                fail(line, "expected \"take ROWS SOURCE DX DY [bold] [reduced] : CODES\"");
            // The options have a fixed order, bold before reduced. If the line ends after one of
            // them, word is not ":" and the check below rejects the line.
            if (word == "bold") {
                take.bold = true;
                words >> word;
            }
            if (word == kReduced) {
                take.reduced = true;
                words >> word;
            }
            if (word != ":")
                fail(line, "expected ':' before the codes");
            while (words >> word)
                if (!parse_codes(word, take.codes))
                    fail(line, "\"" + word + "\" is not a code (HH) or a range (HH-HH)");
            if (take.codes.empty())
                fail(line, "no codes");
            if (take.rows != 8 && take.rows != 14 && take.rows != 16)
                fail(line, "the ROMs have 8, 14 or 16 lines a glyph");
            if (take.source == kReduced) {
                if (take.rows != 8 || take.dx || take.dy || take.bold)
                    fail(line, "\"reduced\" makes 8-line glyphs as they are: take 8 reduced 0 0");
            } else if (!fonts_.count(take.source)) {
                fail(line, "no font " + take.source + " (a \"font\" line names it first)");
            } else if (take.reduced && take.rows != 8) {
                fail(line, "\"reduced\" shows a 14-line placement in 8 lines: take 8 only");
            }
            takes_.push_back(std::move(take));
        } else {
            fail(line, "expected \"font\" or \"take\"");
        }
    }
}

void GlyphSources::fill(Rom &rom, const Rom *fourteen) const {
    for (const Take &take : takes_) {
        if (take.rows != rom.rows)
            continue;
        for (int code : take.codes) {
            if (take.reduced) {
                // The placement is drawn and range-checked in a scratch cell of 14 lines and then
                // reduced. If the font lacks the code, the ROM's glyph stays as it was.
                uint8_t fourteen_lines[14] = {};
                if (put_font_glyph(take, fonts_.at(take.source), code, fourteen_lines, 14))
                    to_eight_lines(fourteen_lines, rom.glyph(code));
            } else if (take.source != kReduced) {
                put_font_glyph(take, fonts_.at(take.source), code, rom.glyph(code), rom.rows);
            } else if (!fourteen) {
                fail(take.line, "\"reduced\" before the 14-line ROM is made");
            } else {
                to_eight_lines(fourteen->glyph(code), rom.glyph(code));
            }
        }
    }
}

bool GlyphSources::put_font_glyph(const Take &take, const Font &font, int code, uint8_t *glyph,
                                  int rows) const {
    // A Unicode font is asked for the character that the code shows, a cp437 font for the code
    // itself.
    auto dots = font.pcf->glyph(font.unicode ? uint32_t(cp437_to_unicode(code)) : uint32_t(code));
    if (!dots)
        return false;
    // Clearing waits until the glyph is known to exist; it removes what an earlier take drew,
    // which the OR-ing below would otherwise leave showing.
    std::fill_n(glyph, rows, 0);
    for (const Dot &dot : *dots) {
        int x = dot.x + take.dx, y = dot.y + take.dy;
        if (x < 0 || x > 7 || y < 0 || y >= rows) {
            std::ostringstream what;
            what << "the glyph of " << std::hex << std::uppercase << code
                 << "h leaves the cell at this placement";
            fail(take.line, what.str());
        }
        glyph[y] = uint8_t(glyph[y] | 0x80 >> x);
        // The second dot of a bold one beyond the cell's last is lost, as
        // the character generator's shift register loses it.
        if (take.bold && x < 7)
            glyph[y] = uint8_t(glyph[y] | 0x80 >> (x + 1));
    }
    return true;
}

void GlyphSources::fail(int line, const std::string &what) const {
    throw std::runtime_error(path_ + ":" + std::to_string(line) + ": " + what);
}
