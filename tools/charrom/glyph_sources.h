// Where each glyph of the character ROMs comes from, as a text file says:
//
//   font NAME FILE ENCODING           a PCF font of the font folder, its
//                                     ENCODING "cp437" (one byte, the code)
//                                     or "unicode" (ISO 10646)
//   take ROWS SOURCE DX DY [bold] [reduced] : CODES
//                                     the ROM of ROWS lines takes CODES
//                                     (HH or HH-HH) from SOURCE: a font, its
//                                     cell's top left on the ROM cell's,
//                                     moved DX dots right and DY lines down,
//                                     "bold" drawing each dot two wide,
//                                     "reduced" (ROWS 8) placing it so in a
//                                     14-line cell shown in 8 lines; or
//                                     "reduced", the 14-line ROM's glyph
//                                     shown in 8 lines (ROWS 8, DX DY 0 0)
//
// Blank lines and text after ';' are comments. Later takes override earlier
// ones.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pcf_font.h"
#include "rom.h"

class GlyphSources {
  public:
    // Reads the file and the fonts it names from `font_dir`; throws
    // std::runtime_error naming the file and line on bad input.
    GlyphSources(const std::string &path, const std::string &font_dir);

    // Fills `rom` by the takes for its line count, in order; `fourteen` is
    // the 14-line ROM, for "reduced" (null when there is none yet). Codes a
    // font lacks are left as they are.
    void fill(Rom &rom, const Rom *fourteen) const;

  private:
    struct Font {
        std::unique_ptr<PcfFont> pcf;
        bool unicode;
    };
    struct Take {
        int rows;
        std::string source;
        int dx, dy;
        bool bold;
        bool reduced; // a 14-line placement shown in 8 lines
        std::vector<int> codes;
        int line;
    };
    [[noreturn]] void fail(int line, const std::string &what) const;
    // Draws the font's glyph of `code` into `glyph` of `rows` lines; false,
    // and `glyph` untouched, when the font lacks it.
    bool put_font_glyph(const Take &take, const Font &font, int code, uint8_t *glyph,
                        int rows) const;

    std::string path_;
    std::map<std::string, Font> fonts_;
    std::vector<Take> takes_;
};
