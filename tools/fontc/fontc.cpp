// fontc: compiles the readable 8x8 font source into the table ui_font.
//
//   fontc FONT.txt OUT.cpp            write the C++ table
//   fontc --name NAME FONT.txt OUT.cpp
//                                     the same table as `const std::uint8_t NAME[2048]`,
//                                     for code outside the program (the simulated ROMs)
//   fontc --png SHEET.png FONT.txt    draw all 256 glyphs enlarged on a 16x16 sheet
//
// Both outputs can be asked for at once. The source holds, for each code 00..FF
// in order, a header line "glyph HH name" and then 8 rows of 8 characters,
// '#' for a set pixel and '.' for a clear one. Blank lines and lines starting
// with ';' are comments. Any other input is rejected with its line number.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fontc {

constexpr int glyph_count = 256;
constexpr int glyph_rows = 8;
constexpr int glyph_columns = 8;

// The row of a glyph is at code * 8 + row, so row 3 of glyph 41h is byte 65 * 8 + 3 = 523. The
// names go no further than the comments in the generated table.
struct Font {
    std::array<std::uint8_t, glyph_count * glyph_rows> table{};
    std::array<std::string, glyph_count> names;
};

// Exactly one outcome is filled in: a font with an empty error, or no font and a message. Callers
// test font.
struct ParseResult {
    std::optional<Font> font; // empty when the source is malformed
    std::string error;        // "SOURCE:LINE: what is wrong"
};

namespace detail {

inline std::string hex2(int value) {
    const char *digits = "0123456789ABCDEF";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

inline bool is_blank(const std::string &line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Exactly two digits are accepted, so the result is 0 to 255 and can index the tables directly;
// "1F" gives 1 * 16 + 15 = 31.
inline std::optional<int> parse_code(const std::string &word) {
    if (word.size() != 2)
        return std::nullopt;
    int value = 0;
    for (char c : word) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace detail

// Reads a whole font source. source_name only prefixes the error messages.
inline ParseResult parse_font(std::istream &in, const std::string &source_name) {
    using namespace detail;
    Font font;
    int line_number = 0;
    int current = -1; // code of the glyph being read, -1 before the first
    // Starts as if a glyph had just been completed, so that the first header is not reported as
    // following a short one.
    int rows_read = glyph_rows;
    int header_line = 0; // line of the current glyph's header
    auto fail = [&](int at, const std::string &what) {
        return ParseResult{std::nullopt, source_name + ":" + std::to_string(at) + ": " + what};
    };
    // Uses current and rows_read as they are at the call, so it has to run before a new header
    // overwrites them.
    auto short_glyph = [&]() {
        return "glyph " + hex2(current) + " has " + std::to_string(rows_read) + " rows, expected " +
               std::to_string(glyph_rows);
    };

    std::string line;
    while (std::getline(in, line)) {
        ++line_number;
        // A source with CR LF line ends would otherwise have rows of 9 characters.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // is_blank is true for an empty line, so line[0] is reached only when there is a
        // character. Blank and comment lines are skipped inside a glyph too, without counting as
        // rows.
        if (is_blank(line) || line[0] == ';')
            continue;

        if (line.rfind("glyph", 0) == 0) {
            // Reported at the header of the unfinished glyph, where the missing rows belong, not
            // at the line that revealed it.
            if (rows_read < glyph_rows)
                return fail(header_line, short_glyph());
            std::istringstream words(line.substr(5));
            std::string code_word, name;
            words >> code_word;
            // The name is the rest of the line, inner spaces included; leading and trailing blanks
            // are dropped. With nothing after the code it stays empty and is refused below.
            std::getline(words >> std::ws, name);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            std::optional<int> code = parse_code(code_word);
            // The prefix test above also matches "glyphs 41 A" or "glyph41 A". This check comes
            // before the one on the code, so that such lines get the message about the header's
            // form.
            if (line.size() > 5 && line[5] != ' ' && line[5] != '\t')
                return fail(line_number, "expected 'glyph HH name', found '" + line + "'");
            if (!code)
                return fail(line_number,
                            "bad glyph code '" + code_word + "', expected two hex digits 00 to FF");
            if (name.empty())
                return fail(line_number, "glyph " + hex2(*code) + " has no name");
            // The three comparisons leave current + 1 as the one code that passes. Since current
            // starts at -1, the first header has to be 00, and a gap such as 41 followed by 43 is
            // reported as missing glyph 42.
            if (*code == current)
                return fail(line_number, "duplicate glyph " + hex2(*code) + " (first at line " +
                                             std::to_string(header_line) + ")");
            if (*code < current)
                return fail(line_number, "glyph " + hex2(*code) + " out of order: follows glyph " +
                                             hex2(current));
            if (*code > current + 1)
                return fail(line_number, "missing glyph " + hex2(current + 1) + ": found glyph " +
                                             hex2(*code) + " next");
            current = *code;
            rows_read = 0;
            header_line = line_number;
            font.names[current] = name;
            continue;
        }

        // No glyph is open before the first header or after a glyph's eighth row. A line made of
        // '#' and '.' is then most likely a row too many, so it gets a message of its own.
        if (current < 0 || rows_read == glyph_rows) {
            if (line.find_first_not_of("#.") == std::string::npos)
                return fail(line_number, "pixel row outside a glyph (each glyph has " +
                                             std::to_string(glyph_rows) + " rows)");
            return fail(line_number, "expected 'glyph HH name', found '" + line + "'");
        }
        // rows_read is the number of rows stored so far and therefore also the number, from 0, of
        // the row being read.
        const std::string where = "row " + std::to_string(rows_read) + " of glyph " + hex2(current);
        if (line.size() != glyph_columns)
            return fail(line_number, where + " has " + std::to_string(line.size()) +
                                         " characters, expected " + std::to_string(glyph_columns));
        std::uint8_t bits = 0;
        for (int x = 0; x < glyph_columns; ++x) {
            char c = line[x];
            if (c != '#' && c != '.')
                return fail(line_number, "bad character '" + std::string(1, c) + "' in " + where +
                                             " (use '#' or '.')");
            // The leftmost character becomes bit 7: "##......" gives 0xC0.
            if (c == '#')
                bits |= 0x80 >> x;
        }
        font.table[current * glyph_rows + rows_read] = bits;
        ++rows_read;
    }

    // Errors about the end of the source are placed one line past the last line read.
    if (current < 0)
        return fail(line_number + 1, "no glyphs: expected glyphs 00 to FF");
    // The last glyph has no following header to expose missing rows, so it is checked here. This
    // comes before the check for missing codes, which would pass a short glyph FF.
    if (rows_read < glyph_rows)
        return fail(header_line, short_glyph());
    if (current != glyph_count - 1)
        return fail(line_number + 1, "source ends after glyph " + hex2(current) + ": glyphs " +
                                         hex2(current + 1) + " to FF missing");
    return ParseResult{font, ""};
}

// The generated C++ source of the table, one line per glyph: the program's
// ui_font, or, given a name, a plain table of that name.
inline std::string table_source(const Font &font, const std::string &source_name,
                                const std::string &table_name = "") {
    // Only the file name goes into the text, so the output does not change with the directory the
    // tool is run from.
    std::string out = "// Generated by fontc from " +
                      std::filesystem::path(source_name).filename().string() +
                      "; edit that file, not this one.\n";
    // The extern declaration ahead of the named table gives it external linkage; a const at
    // namespace scope would otherwise be private to its file.
    if (table_name.empty())
        out += "#include \"data/font.h\"\n\nconst u8 ui_font[2048] = {\n";
    else
        out += "#include <cstdint>\n\nextern const std::uint8_t " + table_name +
               "[2048];\nconst std::uint8_t " + table_name + "[2048] = {\n";
    for (int code = 0; code < glyph_count; ++code) {
        std::string name = font.names[code];
        for (std::size_t at; (at = name.find("*/")) != std::string::npos;)
            name.replace(at, 2, "* /");
        out += "    /* " + detail::hex2(code) + " " + name + " */";
        for (int row = 0; row < glyph_rows; ++row) {
            // " 0x3C," is 6 characters, 7 with the terminating null.
            char byte[8];
            std::snprintf(byte, sizeof byte, " 0x%02X,", font.table[code * glyph_rows + row]);
            out += byte;
        }
        out += "\n";
    }
    out += "};\n";
    return out;
}

// Writes the text to a temporary file beside path and renames it into place,
// so readers never see a half-written file.
inline bool write_atomically(const std::string &path, const std::string &text, std::ostream &err) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing before the test makes a failed final flush count as well. The stream also stays
        // failed if the open or the write went wrong, so one test covers all three.
        out.close();
        if (!out) {
            err << "fontc: cannot write " << temp << "\n";
            std::filesystem::remove(temp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        err << "fontc: cannot rename " << temp << " to " << path << ": " << ec.message() << "\n";
        // This call reuses ec, so the rename's message has to be printed before it.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Reads and checks the source file; the message goes to err on failure.
inline std::optional<Font> read_font_file(const std::string &path, std::ostream &err) {
    std::ifstream in(path);
    if (!in) {
        err << "fontc: cannot open " << path << "\n";
        return std::nullopt;
    }
    ParseResult result = parse_font(in, path);
    if (!result.font)
        err << "fontc: " << result.error << "\n";
    // On a parse error this is empty, and the message has already been printed.
    return result.font;
}

} // namespace fontc

#ifndef FONTC_NO_MAIN

#include <png.h>

namespace fontc {

// The sheet: 16x16 cells, each glyph pixel drawn as scale x scale, a grid line
// between cells and between pixels, and hex labels along the top and left.
constexpr int sheet_scale = 3;
// A cell is 8 * (3 + 1) + 2 = 34 pixels: one for its grid line, one gap, then 8 steps of a 3-pixel
// square and its gap.
constexpr int sheet_pitch = glyph_columns * (sheet_scale + 1) + 2; // pixels per cell
// A label is 2 * 8 = 16 pixels across, with 2 pixels free on either side, 20 in all.
constexpr int sheet_margin = 2 * glyph_columns + 4;                // label strip
// The extra pixel holds the closing grid line on the right and at the bottom: 20 + 16 * 34 + 1 =
// 565.
constexpr int sheet_size = sheet_margin + 16 * sheet_pitch + 1;

// write_png hands rows of these to libpng as raw 8-bit RGB, so the struct has to stay three bytes
// in this order, with no further members.
struct Rgb {
    std::uint8_t r, g, b;
};

struct Sheet {
    std::vector<Rgb> pixels = std::vector<Rgb>(sheet_size * sheet_size, Rgb{255, 255, 255});
    // Does no clipping: callers must keep the rectangle within 0 to sheet_size - 1 both ways, or
    // pixels of another row or outside the vector are written.
    void fill(int x, int y, int w, int h, Rgb colour) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                pixels[j * sheet_size + i] = colour;
    }
};

// Paints just the set pixels, so whatever is already under the clear ones stays visible. The step
// from pixel to pixel is scale + gap.
inline void draw_glyph(Sheet &sheet, const Font &font, int code, int x, int y, int scale, int gap,
                       Rgb ink) {
    for (int row = 0; row < glyph_rows; ++row)
        for (int column = 0; column < glyph_columns; ++column)
            if (font.table[code * glyph_rows + row] & (0x80 >> column))
                sheet.fill(x + column * (scale + gap), y + row * (scale + gap), scale, scale, ink);
}

inline Sheet draw_sheet(const Font &font) {
    const Rgb cell_line{96, 96, 160}, pixel_line{224, 224, 224}, ink{0, 0, 0};
    const Rgb baseline{255, 200, 200};
    const char *digits = "0123456789ABCDEF";
    Sheet sheet;
    for (int i = 0; i < 16; ++i) {
        // Centres a 16-pixel label in its 34-pixel cell: (34 - 16) / 2 = 9, so the first one
        // starts at 20 + 9 = 29.
        const int at = sheet_margin + i * sheet_pitch + (sheet_pitch - 2 * glyph_columns) / 2;
        // The character itself serves as the glyph code, so the labels are drawn with the font
        // being shown, from its glyphs at 30h-39h and 41h-46h.
        draw_glyph(sheet, font, digits[i], at, 2, 2, 0, ink);
        draw_glyph(sheet, font, digits[i], 2, at, 2, 0, ink);
    }
    for (int cy = 0; cy < 16; ++cy)
        for (int cx = 0; cx < 16; ++cx) {
            const int x = sheet_margin + cx * sheet_pitch, y = sheet_margin + cy * sheet_pitch;
            // Each cell is painted in layers: a square of line colour, the inside in the gap
            // colour, the pixel squares, then the ink. The first square is one pixel larger than
            // the pitch, so it overlaps the next cell's line and gives the last cell its closing
            // one; there it ends at 20 + 15 * 34 + 35 = 565, just the sheet's size.
            sheet.fill(x, y, sheet_pitch + 1, sheet_pitch + 1, cell_line);
            sheet.fill(x + 1, y + 1, sheet_pitch - 1, sheet_pitch - 1, pixel_line);
            // The squares of row 6 are tinted to mark the baseline, and the ink drawn afterwards
            // covers the tint where a pixel is set.
            for (int row = 0; row < glyph_rows; ++row)
                for (int column = 0; column < glyph_columns; ++column)
                    sheet.fill(x + 2 + column * (sheet_scale + 1), y + 2 + row * (sheet_scale + 1),
                               sheet_scale, sheet_scale, row == 6 ? baseline : Rgb{255, 255, 255});
            draw_glyph(sheet, font, cy * 16 + cx, x + 2, y + 2, sheet_scale, 1, ink);
        }
    return sheet;
}

inline bool write_png(const std::string &path, const Sheet &sheet, std::ostream &err) {
    // As with the table, the image is built under a temporary name, so a failure part way leaves
    // an existing sheet alone.
    const std::string temp = path + ".tmp";
    FILE *file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        err << "fontc: cannot write " << temp << "\n";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no handlers of its own, libpng reports an error by jumping back to this setjmp, which
    // then returns nonzero. That makes ok false, skips the writing and still reaches the cleanup
    // below.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, sheet_size, sheet_size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < sheet_size; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(&sheet.pixels[y * sheet_size]));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that it runs even after a failure; the other way round && would skip
    // it and leave the file open. Its result counts because buffered data may fail to be written
    // only now.
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        err << "fontc: cannot write " << path << "\n";
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Returns the exit status: 0 when the outputs asked for were written, 1 when reading or writing
// failed, 2 for wrong arguments.
inline int run(const std::vector<std::string> &args, std::ostream &err) {
    std::string png_path, table_name;
    std::vector<std::string> files;
    // Options may stand before, between or after the files, since whatever is not an option with
    // its value is collected in order: first the source, then the table.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--png" && i + 1 < args.size())
            png_path = args[++i];
        else if (args[i] == "--name" && i + 1 < args.size())
            table_name = args[++i];
        else
            files.push_back(args[i]);
    }
    // One file alone is enough only with --png, as there would be no output otherwise.
    if (files.empty() || files.size() > 2 || (files.size() == 1 && png_path.empty())) {
        err << "usage: fontc [--name NAME] FONT.txt OUT.cpp\n"
               "       fontc --png SHEET.png FONT.txt [OUT.cpp]\n";
        return 2;
    }
    std::optional<Font> font = read_font_file(files[0], err);
    if (!font)
        return 1;
    // The table is written before the sheet, so it stays in place if the sheet then fails.
    if (files.size() == 2 &&
        !write_atomically(files[1], table_source(*font, files[0], table_name), err))
        return 1;
    // The sheet is drawn only when a path was given, because && stops at an empty one.
    if (!png_path.empty() && !write_png(png_path, draw_sheet(*font), err))
        return 1;
    return 0;
}

} // namespace fontc

int main(int argc, char **argv) {
    return fontc::run(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}

#endif
