// The 8x8 font: the compiled table ui_font, and the font compiler's reading
// of good and malformed sources.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/font.h"

#define FONTC_NO_MAIN
#include "../../tools/fontc/fontc.cpp"

namespace {

using Glyph = std::array<u8, 8>;

// The table holds eight bytes a glyph, row 0 first, so glyph 0x41 takes bytes 520 to 527. The code
// must lie in 0 to 255, as nothing here checks it.
Glyph glyph(int code) {
    Glyph g;
    for (int row = 0; row < 8; ++row)
        g[row] = ui_font[code * 8 + row];
    return g;
}

// A set bit is a lit pixel, so a glyph is blank only when all eight row bytes are zero.
bool blank(const Glyph &g) {
    for (u8 row : g)
        if (row)
            return false;
    return true;
}

// ---- The compiled table ----

TEST(FontTable, Holds256GlyphsOf8Bytes) {
    EXPECT_EQ(sizeof ui_font, 2048u);
}

// The loop takes in the control codes and the upper half as well, so each of those codes needs at
// least one lit pixel.
TEST(FontTable, SpaceIsBlankAndNoOtherGlyphIs) {
    EXPECT_TRUE(blank(glyph(0x20)));
    for (int code = 0; code < 256; ++code) {
        if (code != 0x20) {
            EXPECT_FALSE(blank(glyph(code))) << "glyph " << code;
        }
    }
}

// The set orders glyphs by their eight bytes, and insert reports false in second when an equal
// glyph is already held. The message names the later code of a matching pair.
TEST(FontTable, EveryGlyphIsDistinct) {
    std::set<Glyph> seen;
    for (int code = 0; code < 256; ++code)
        EXPECT_TRUE(seen.insert(glyph(code)).second) << "glyph " << code << " repeats another";
}

// In bits the highest bit is column 0, the leftmost pixel: 0x44 is 0100 0100, columns 1 and 5, and
// 0x7C is 0111 1100, columns 1 to 5.
struct RowCase {
    int code;
    int row;
    u8 bits;
};

class FontRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(FontRows, MatchExpectedPixels) {
    const RowCase &c = GetParam();
    EXPECT_EQ(ui_font[c.code * 8 + c.row], c.bits);
}

// A cell joins its neighbours only if its lines run to the edge: 0xFF lights columns 0 to 7, while
// a set bit in both row 0 and row 7 carries a vertical line from cell to cell. 0x28 is columns 2
// and 4, the double vertical.
INSTANTIATE_TEST_SUITE_P(Shapes, FontRows,
                         ::testing::Values(
                             // H: two vertical strokes in columns 1 and 5, joined on row 3
                             RowCase{'H', 0, 0x44}, RowCase{'H', 2, 0x44}, RowCase{'H', 3, 0x7C},
                             RowCase{'H', 6, 0x44}, RowCase{'H', 7, 0x00},
                             // T: a bar on top, a stem in column 3
                             RowCase{'T', 0, 0x7C}, RowCase{'T', 6, 0x10},
                             // _: only the bottom row, across the whole cell so underscores join
                             RowCase{'_', 6, 0x00}, RowCase{'_', 7, 0xFF},
                             // -: one bar at mid-height
                             RowCase{'-', 3, 0x7C}, RowCase{'-', 2, 0x00},
                             // lines that reach the cell edges: single on row 3 and column 3,
                             // double on rows 2 and 4 and columns 2 and 4
                             RowCase{0x80, 3, 0xFF}, RowCase{0x81, 0, 0x10}, RowCase{0x81, 7, 0x10},
                             RowCase{0x8A, 3, 0xFF}, RowCase{0x8A, 7, 0x10}, RowCase{0x8B, 2, 0xFF},
                             RowCase{0x8B, 4, 0xFF}, RowCase{0x8C, 0, 0x28}, RowCase{0x8C, 7, 0x28},
                             RowCase{0x96, 0, 0xFF}, RowCase{0x96, 7, 0xFF}));

// These compare whole glyphs, so a single differing pixel is enough to pass.
TEST(FontTable, LookAlikesDiffer) {
    EXPECT_NE(glyph('0'), glyph('O'));
    EXPECT_NE(glyph('1'), glyph('l'));
    EXPECT_NE(glyph('1'), glyph('I'));
    EXPECT_NE(glyph('l'), glyph('I'));
    EXPECT_NE(glyph('l'), glyph('|'));
}

// The range 0x21 to 0x7E leaves out the space and the delete code. Punctuation passes through
// without a check, since each condition below picks letters or digits.
TEST(FontTable, LettersAndDigitsKeepTheirRowsAndColumns) {
    const std::string descenders = "gjpqy";
    for (int code = 0x21; code < 0x7F; ++code) {
        const Glyph g = glyph(code);
        if (std::isalnum(code)) {
            // column 7 stays clear so that neighbouring characters never touch
            for (u8 row : g)
                EXPECT_EQ(row & 0x01, 0) << "glyph " << char(code);
            // Comparing two truth values checks both directions: g must reach row 7, and a must
            // leave it empty.
            EXPECT_EQ(g[7] != 0, descenders.find(char(code)) != std::string::npos)
                << "row 7 of glyph " << char(code);
        }
        if (std::isupper(code) || std::isdigit(code)) {
            EXPECT_NE(g[0], 0) << "capitals and digits start on row 0: " << char(code);
        }
        // The letters listed here are exempt because they have a stem, a dot or a crossbar that
        // may rise above row 2. The rest must leave rows 0 and 1 empty.
        if (std::islower(code) && std::string("bdfhijklt").find(char(code)) == std::string::npos) {
            EXPECT_TRUE(g[0] == 0 && g[1] == 0 && g[2] != 0)
                << "x-height of " << char(code) << " starts on row 2";
        }
    }
}

// ---- The font compiler ----

// A valid source: glyph c has a single pixel in row c mod 8, column c / 32.
std::vector<std::string> valid_lines() {
    std::vector<std::string> lines = {"; test font", ""};
    for (int code = 0; code < 256; ++code) {
        lines.push_back("glyph " + fontc::detail::hex2(code) + " test glyph");
        for (int row = 0; row < 8; ++row) {
            std::string pixels(8, '.');
            // Code 0x41 is 65, so its pixel is in row 65 mod 8 = 1, column 65 / 32 = 2, which is
            // the byte 0x20. Codes 00, 08, 10 and 18 share column 0 of row 0, so glyphs in this
            // source repeat.
            if (row == code % 8)
                pixels[code / 32] = '#';
            lines.push_back(pixels);
        }
    }
    return lines;
}

// 1-based number of the line holding text, searching from the start.
int line_of(const std::vector<std::string> &lines, const std::string &text) {
    // The whole line must match. The number returned is also the 0-based index of the line after
    // the match, which the callers use when they insert or erase.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text)
            return int(i) + 1;
    // ADD_FAILURE marks the test as failed but lets it run on, and 0 is never the number of a real
    // line.
    ADD_FAILURE() << "no line " << text;
    return 0;
}

// The line ending goes after every line, the last one included. The name f.txt is only a label for
// error messages, and no file is opened.
fontc::ParseResult parse(const std::vector<std::string> &lines, const std::string &eol = "\n") {
    std::string text;
    for (const std::string &line : lines)
        text += line + eol;
    std::istringstream in(text);
    return fontc::parse_font(in, "f.txt");
}

TEST(FontCompiler, ReadsAValidSourceInTheTableLayout) {
    for (const std::string eol : {"\n", "\r\n"}) {
        // With "\r\n" a carriage return is left at the end of each line once it is split at the
        // newline. It must count neither as a ninth pixel nor as part of the glyph's name, which
        // the name check below would show.
        fontc::ParseResult result = parse(valid_lines(), eol);
        // This must be an ASSERT, because the checks after it dereference the font, which is
        // absent when parsing fails.
        ASSERT_TRUE(result.font) << result.error;
        for (int code = 0; code < 256; ++code)
            for (int row = 0; row < 8; ++row)
                ASSERT_EQ(result.font->table[code * 8 + row],
                          row == code % 8 ? 0x80 >> (code / 32) : 0)
                    << "glyph " << code << " row " << row;
        EXPECT_EQ(result.font->names[0x41], "test glyph");
    }
}

TEST(FontCompiler, SkipsCommentsAndBlankLinesAnywhere) {
    std::vector<std::string> lines = valid_lines();
    const int at = line_of(lines, "glyph 41 test glyph");
    // Index at is row 0 of glyph 41, so at + 2 falls between rows 1 and 2. The second insertion
    // uses the same index and lands above the first, and neither line may count as a row.
    lines.insert(lines.begin() + at + 2, "; between rows");
    lines.insert(lines.begin() + at + 2, "   ");
    lines.push_back("");
    fontc::ParseResult result = parse(lines);
    EXPECT_TRUE(result.font) << result.error;
}

// The message is matched as a part of the error, so a case can leave out text such as line numbers
// that it does not want to fix.
struct BadSource {
    const char *what;
    // Spoils a valid source and returns the line the error must name.
    std::function<int(std::vector<std::string> &)> spoil;
    const char *message; // part of the expected message
};

class FontCompilerRejects : public ::testing::TestWithParam<BadSource> {};

TEST_P(FontCompilerRejects, WithTheLineNumber) {
    const BadSource &c = GetParam();
    std::vector<std::string> lines = valid_lines();
    // The spoiling comes before the parse and returns a line number in the text as changed, not in
    // the valid source.
    const int line = c.spoil(lines);
    fontc::ParseResult result = parse(lines);
    EXPECT_FALSE(result.font);
    // Searching backwards from position 0 can only match at the start, so the error has to begin
    // with the file name and line, not merely contain them.
    EXPECT_EQ(result.error.rfind("f.txt:" + std::to_string(line) + ": ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
}

// Removes the header and rows of one glyph.
void erase_glyph(std::vector<std::string> &lines, const std::string &header) {
    // The nine lines erased are the header and its eight rows, so later glyphs move up by nine
    // lines.
    const int at = line_of(lines, header) - 1;
    lines.erase(lines.begin() + at, lines.begin() + at + 9);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, FontCompilerRejects,
    ::testing::Values(BadSource{"missing glyph",
                                [](auto &lines) {
                                    erase_glyph(lines, "glyph 05 test glyph");
                                    return line_of(lines, "glyph 06 test glyph");
                                },
                                "missing glyph 05"},
                      BadSource{"duplicate code",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 06 test glyph");
                                    lines[at - 1] = "glyph 05 again";
                                    return at;
                                },
                                "duplicate glyph 05 (first at line"},
                      BadSource{"codes out of order",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 06 test glyph");
                                    // Code 03 has appeared before as well, but coming after 05 it
                                    // must be reported as out of order and not as a duplicate.
                                    lines[at - 1] = "glyph 03 early";
                                    return at;
                                },
                                "glyph 03 out of order"},
                      BadSource{"short row",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 41 test glyph") + 3;
                                    lines[at - 1] = ".......";
                                    return at;
                                },
                                "row 2 of glyph 41 has 7 characters, expected 8"},
                      BadSource{"long row",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 41 test glyph") + 1;
                                    lines[at - 1] += "#";
                                    return at;
                                },
                                "has 9 characters"},
                      BadSource{"bad character",
                                [](auto &lines) {
                                    // Eight lines below the header is row 7, the last of the
                                    // glyph. The line keeps its eight characters so that the
                                    // length check does not answer first.
                                    const int at = line_of(lines, "glyph 41 test glyph") + 8;
                                    lines[at - 1] = "...x....";
                                    return at;
                                },
                                "bad character 'x' in row 7 of glyph 41"},
                      BadSource{"glyph with too few rows",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 41 test glyph");
                                    // Index at is row 0, just below the header. The shortage is a
                                    // fault of the whole glyph, so the error names the header,
                                    // whose line number the erasure does not change.
                                    lines.erase(lines.begin() + at);
                                    return at;
                                },
                                "glyph 41 has 7 rows, expected 8"},
                      BadSource{"glyph with too many rows",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 42 test glyph");
                                    // The new row goes in front of header 42 and takes over its
                                    // line number. Glyph 41 already has eight rows by then, so
                                    // this ninth belongs to no glyph.
                                    lines.insert(lines.begin() + at - 1, "........");
                                    return at;
                                },
                                "pixel row outside a glyph"},
                      BadSource{"last glyph cut short",
                                [](auto &lines) {
                                    // No further header follows glyph FF, so the end of the input
                                    // has to trigger the row count. The error still names the
                                    // header line.
                                    lines.pop_back();
                                    return line_of(lines, "glyph FF test glyph");
                                },
                                "glyph FF has 7 rows"},
                      BadSource{"source ends early",
                                [](auto &lines) {
                                    lines.resize(line_of(lines, "glyph 80 test glyph") - 1);
                                    return int(lines.size()) + 1;
                                },
                                "glyphs 80 to FF missing"},
                      BadSource{"empty source",
                                [](auto &lines) {
                                    lines = {"; nothing"};
                                    // The source has one line, a comment, and as with the early
                                    // end the error points one past it.
                                    return 2;
                                },
                                "no glyphs"},
                      BadSource{"bad code",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 00 test glyph");
                                    lines[at - 1] = "glyph 0G zero";
                                    return at;
                                },
                                "bad glyph code '0G'"},
                      BadSource{"three-digit code",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 00 test glyph");
                                    // The value would still be zero, so it is the number of digits
                                    // that must be refused.
                                    lines[at - 1] = "glyph 000 zero";
                                    return at;
                                },
                                "bad glyph code '000'"},
                      BadSource{"nameless glyph",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 00 test glyph");
                                    // Spaces alone after the code do not make a name.
                                    lines[at - 1] = "glyph 00  ";
                                    return at;
                                },
                                "glyph 00 has no name"},
                      BadSource{"unknown line",
                                [](auto &lines) {
                                    const int at = line_of(lines, "glyph 00 test glyph");
                                    lines[at - 1] = "char 00 zero";
                                    return at;
                                },
                                "expected 'glyph HH name'"}),
    [](const auto &info) {
        // GoogleTest allows only letters, digits and underscores in these names and needs them
        // unique, so "three-digit code" becomes three_digit_code. A new case needs a description
        // that still differs after this change.
        std::string name = info.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(FontCompiler, WritesTheTableSourceInPlace) {
    fontc::ParseResult result = parse(valid_lines());
    ASSERT_TRUE(result.font);
    // A name is written inside a C comment, where this one would close it early. The output must
    // split the two characters with a space.
    result.font->names[0x2A] = "star */ sign";
    const std::string text = fontc::table_source(*result.font, "dir/font.txt");
    EXPECT_NE(text.find("#include \"data/font.h\""), std::string::npos);
    EXPECT_NE(text.find("const u8 ui_font[2048] = {"), std::string::npos);
    EXPECT_NE(text.find("/* 2A star * / sign */"), std::string::npos);
    // This is the pixel of glyph 41 in row 1, column 2, carried through to the text: rows 0 and 2
    // are zero and row 1 is 0x20.
    EXPECT_NE(text.find("/* 41 test glyph */ 0x00, 0x20, 0x00,"), std::string::npos);

    // With a table name given, the source must stand alone: it includes no data/font.h and
    // therefore spells the type as std::uint8_t instead of u8.
    const std::string named = fontc::table_source(*result.font, "dir/font.txt", "rom_font");
    EXPECT_EQ(named.find("data/font.h"), std::string::npos);
    EXPECT_NE(named.find("const std::uint8_t rom_font[2048] = {"), std::string::npos);
    // The comparison starts at the comment of glyph 00, past the parts that differ by name.
    EXPECT_EQ(named.substr(named.find("/* 00")), text.substr(text.find("/* 00")))
        << "the same rows under either name";

    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("font_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "font.cpp").string();
    std::ostringstream err;
    ASSERT_TRUE(fontc::write_atomically(out, text, err)) << err.str();
    std::ifstream back(out);
    // The stream iterators read every character, white space included, so the file must match the
    // text exactly.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), text);
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));

    // The folder "no" does not exist, so the write must fail with a message and not create it.
    EXPECT_FALSE(fontc::write_atomically((dir / "no" / "such.cpp").string(), text, err));
    EXPECT_NE(err.str().find("cannot write"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(FontCompiler, ReportsAMissingSourceFile) {
    const std::string path = (std::filesystem::temp_directory_path() / "no_such_font.txt").string();
    std::ostringstream err;
    EXPECT_FALSE(fontc::read_font_file(path, err));
    EXPECT_NE(err.str().find("cannot open " + path), std::string::npos);
}

} // namespace
