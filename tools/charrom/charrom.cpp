// charrom: makes the simulated adapters' character ROMs, code page 437, from
// the Terminus Font's IBM-437 bitmap fonts (Debian's xfonts-terminus-dos,
// SIL Open Font License 1.1) at build time.
//
//   charrom FONT14.pcf.gz FONT16.pcf.gz EXTRA.txt OUT.cpp OUT_DIR
//
// writes OUT.cpp with the tables pc_rom_8x8, pc_rom_8x14 and pc_rom_8x16 and,
// for the tests, the same bytes as OUT_DIR/rom_8x8.bin, rom_8x14.bin and
// rom_8x16.bin (one byte a glyph line, bit 7 the leftmost dot, glyph after
// glyph). `charrom --text ROM.bin ROWS` prints a ROM as dots, to look at.
//
// FONT14 and FONT16 are the bold faces (the PC's character generators draw
// their verticals two dots wide). The 8x14 and 8x16 sets are the fonts' own
// glyphs; the codes the fonts lack (07h and 0Eh) are drawn in EXTRA.txt.
// The 8x8 set, the heavy form a CGA shows, is made from the 8x14 glyphs:
// each glyph's 14 lines fall into 8 runs of neighbouring lines, each run
// shown as one line (its lines OR-ed), the runs chosen per glyph so that no
// two different strokes merge and no gap between strokes closes, close to
// one common split so that the letters keep one baseline; the shades keep
// their first 8 lines. In every set 00h is blank (the fonts hold a
// "no glyph" box there) and the blocks DBh-DFh are exact halves, as programs
// that build pictures from them need.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kCodes = 256;

// A font's 256 glyphs, `rows` lines of one byte each.
struct Rom {
    int rows = 0;
    std::vector<uint8_t> bytes;
    uint8_t *glyph(int code) { return bytes.data() + code * rows; }
    const uint8_t *glyph(int code) const { return bytes.data() + code * rows; }
};

std::vector<uint8_t> read_gzip(const std::string &path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error(path + ": cannot open");
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    gzclose(file);
    if (got < 0)
        throw std::runtime_error(path + ": not a readable gzip file");
    return data;
}

// The parts of an X11 portable compiled font (PCF) a fixed-cell bitmap font
// needs: the metrics, the bitmaps and the code-to-glyph index.
class PcfReader {
  public:
    PcfReader(std::vector<uint8_t> data, std::string name)
        : data_(std::move(data)), name_(std::move(name)) {
        if (data_.size() < 8 || data_[0] != 1 || data_[1] != 'f' || data_[2] != 'c' ||
            data_[3] != 'p')
            fail("not a PCF font");
        uint32_t count = u32(4, false);
        for (uint32_t i = 0; i < count; ++i) {
            size_t entry = 8 + 16 * i;
            tables_.push_back({u32(entry, false), u32(entry + 12, false)});
        }
    }

    // The font as a ROM of `rows` lines a glyph, each glyph placed in the
    // cell by its ascent; codes the font lacks are blank.
    Rom rom(int rows) {
        std::vector<Metrics> metrics = read_metrics();
        std::vector<uint32_t> offsets;
        uint32_t format = 0;
        size_t bitmaps = read_bitmap_offsets(offsets, format);
        std::vector<int> index = read_encoding();
        int ascent = font_ascent(metrics);
        const bool msb_first = format & kBitMsbFirst;
        const int pad = 1 << (format & 3);
        Rom rom{rows, std::vector<uint8_t>(size_t(kCodes) * rows, 0)};
        for (int code = 0; code < kCodes; ++code) {
            int g = index[code];
            if (g < 0)
                continue;
            const Metrics &m = metrics.at(size_t(g));
            int width = m.right - m.left;
            if (m.left < 0 || m.right > 8)
                fail("glyph " + std::to_string(code) + " is wider than 8 dots");
            int stride = ((width + 7) / 8 + pad - 1) / pad * pad;
            int top = ascent - m.ascent;
            for (int y = 0; y < m.ascent + m.descent; ++y) {
                size_t at = bitmaps + offsets.at(size_t(g)) + size_t(y) * stride;
                uint8_t bits = byte(at);
                if (!msb_first)
                    bits = reversed(bits);
                int line = top + y;
                if (line < 0 || line >= rows) {
                    if (bits)
                        fail("glyph " + std::to_string(code) + " leaves the cell");
                    continue;
                }
                rom.glyph(code)[line] = uint8_t(bits >> m.left);
            }
        }
        return rom;
    }

  private:
    static constexpr uint32_t kMetrics = 1 << 2, kBitmaps = 1 << 3, kEncodings = 1 << 5;
    static constexpr uint32_t kCompressedMetrics = 0x100, kByteMsbFirst = 4, kBitMsbFirst = 8;

    struct Table {
        uint32_t type, offset;
    };
    struct Metrics {
        int left, right, ascent, descent;
    };

    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error(name_ + ": " + what);
    }
    uint8_t byte(size_t at) const {
        if (at >= data_.size())
            fail("truncated");
        return data_[at];
    }
    uint32_t u16(size_t at, bool big) const {
        return big ? uint32_t(byte(at) << 8 | byte(at + 1))
                   : uint32_t(byte(at + 1) << 8 | byte(at));
    }
    uint32_t u32(size_t at, bool big) const {
        return big ? (u16(at, true) << 16 | u16(at + 2, true))
                   : (u16(at + 2, false) << 16 | u16(at, false));
    }
    static uint8_t reversed(uint8_t b) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i))
                r |= uint8_t(0x80 >> i);
        return r;
    }
    // A table's start (past its format word) and its format.
    size_t table(uint32_t type, uint32_t &format) const {
        for (const Table &t : tables_)
            if (t.type == type) {
                format = u32(t.offset, false);
                return t.offset + 4;
            }
        fail("a table is missing");
    }

    std::vector<Metrics> read_metrics() const {
        uint32_t format;
        size_t at = table(kMetrics, format);
        bool big = format & kByteMsbFirst;
        std::vector<Metrics> out;
        if (format & kCompressedMetrics) {
            uint32_t count = u16(at, big);
            at += 2;
            for (uint32_t i = 0; i < count; ++i, at += 5)
                out.push_back({byte(at) - 0x80, byte(at + 1) - 0x80, byte(at + 3) - 0x80,
                               byte(at + 4) - 0x80});
        } else {
            uint32_t count = u32(at, big);
            at += 4;
            auto s16 = [&](size_t p) { return int(int16_t(u16(p, big))); };
            for (uint32_t i = 0; i < count; ++i, at += 12)
                out.push_back({s16(at), s16(at + 2), s16(at + 6), s16(at + 8)});
        }
        return out;
    }

    size_t read_bitmap_offsets(std::vector<uint32_t> &offsets, uint32_t &format) const {
        size_t at = table(kBitmaps, format);
        bool big = format & kByteMsbFirst;
        if ((format >> 4 & 3) != 0)
            fail("bitmaps stored in units wider than a byte");
        uint32_t count = u32(at, big);
        at += 4;
        for (uint32_t i = 0; i < count; ++i, at += 4)
            offsets.push_back(u32(at, big));
        return at + 16; // past the four bitmap sizes
    }

    std::vector<int> read_encoding() const {
        uint32_t format;
        size_t at = table(kEncodings, format);
        bool big = format & kByteMsbFirst;
        uint32_t min_col = u16(at, big), max_col = u16(at + 2, big);
        uint32_t min_row = u16(at + 4, big), max_row = u16(at + 6, big);
        if (min_row != 0 || max_row != 0)
            fail("not a single-byte font");
        std::vector<int> index(kCodes, -1);
        for (uint32_t code = min_col; code <= max_col && code < kCodes; ++code) {
            uint32_t g = u16(at + 10 + 2 * (code - min_col), big);
            if (g != 0xFFFF)
                index[code] = int(g);
        }
        return index;
    }

    static int font_ascent(const std::vector<Metrics> &metrics) {
        int ascent = 0;
        for (const Metrics &m : metrics)
            ascent = std::max(ascent, m.ascent);
        return ascent;
    }

    std::vector<uint8_t> data_;
    std::string name_;
    std::vector<Table> tables_;
};

// ---------------------------------------------------------------- 14 to 8 lines

constexpr int kSourceRows = 14, kTargetRows = 8;
// The common split: where each of the 8 runs starts. The capitals' 10 lines
// (2-11) become lines 0-6, the descenders' two (12-13) line 7.
constexpr int kCommonStart[kTargetRows] = {0, 3, 4, 6, 8, 9, 11, 12};

int popcount(uint8_t v) {
    int n = 0;
    for (; v; v &= uint8_t(v - 1))
        ++n;
    return n;
}

// What showing lines [from, to) as one line loses: dots of strokes that
// differ (weighted heavily), a gap between strokes closed (inside the run,
// or the blank lines between this run's stroke and a neighbouring run's
// swallowed into this one), and a little for every line beyond two merged.
int run_cost(const uint8_t *lines, int from, int to) {
    uint8_t merged = 0;
    int first_stroke = -1, last_stroke = -1;
    for (int i = from; i < to; ++i) {
        merged |= lines[i];
        if (lines[i]) {
            if (first_stroke < 0)
                first_stroke = i;
            last_stroke = i;
        }
    }
    int cost = 2 * std::max(0, to - from - 2);
    if (first_stroke < 0)
        return cost;
    for (int i = first_stroke; i <= last_stroke; ++i)
        cost += lines[i] ? 10 * popcount(uint8_t(merged ^ lines[i])) : 100;
    if (first_stroke > from && from > 0 && lines[from - 1])
        cost += 40;
    if (last_stroke < to - 1 && to < kSourceRows && lines[to])
        cost += 40;
    return cost;
}

void to_eight_lines(const uint8_t *source, uint8_t *out) {
    // best[k][r]: the least cost of showing source lines [0, r) as k runs.
    constexpr int kInf = std::numeric_limits<int>::max() / 2;
    int best[kTargetRows + 1][kSourceRows + 1];
    int from[kTargetRows + 1][kSourceRows + 1] = {};
    for (auto &row : best)
        for (int &v : row)
            v = kInf;
    best[0][0] = 0;
    for (int k = 1; k <= kTargetRows; ++k)
        for (int r = k; r <= kSourceRows; ++r)
            for (int start = k - 1; start < r; ++start) {
                if (best[k - 1][start] >= kInf)
                    continue;
                int shift = start - kCommonStart[k - 1];
                int cost = best[k - 1][start] + run_cost(source, start, r) + 3 * std::abs(shift);
                if (cost < best[k][r]) {
                    best[k][r] = cost;
                    from[k][r] = start;
                }
            }
    int end = kSourceRows;
    for (int k = kTargetRows; k >= 1; --k) {
        int start = from[k][end];
        uint8_t merged = 0;
        for (int i = start; i < end; ++i)
            merged |= source[i];
        out[k - 1] = merged;
        end = start;
    }
}

// The shades B0h-B2h are patterns that repeat every two or four lines:
// their first 8 lines tile the 8-line cell as they do the taller ones.
bool is_shade(int code) {
    return code >= 0xB0 && code <= 0xB2;
}

Rom eight_line_rom(const Rom &rom14) {
    Rom rom{kTargetRows, std::vector<uint8_t>(size_t(kCodes) * kTargetRows)};
    for (int code = 0; code < kCodes; ++code) {
        if (is_shade(code))
            std::copy_n(rom14.glyph(code), kTargetRows, rom.glyph(code));
        else
            to_eight_lines(rom14.glyph(code), rom.glyph(code));
    }
    return rom;
}

// ---------------------------------------------------------------- drawn glyphs

// The drawn glyphs: "glyph HH LINES" and then the lines, '#' a lit dot and
// '.' a dark one; blank lines and lines starting with ';' are comments. Each
// is put into the ROM of its height.
void add_drawn_glyphs(const std::string &path, std::vector<Rom *> roms) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot open");
    std::string text;
    int number = 0;
    auto fail = [&](const std::string &what) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, text)) {
        ++number;
        if (text.empty() || text[0] == ';')
            continue;
        unsigned code = 0;
        int lines = 0;
        if (std::sscanf(text.c_str(), "glyph %x %d", &code, &lines) != 2 || code >= kCodes)
            fail("expected \"glyph HH LINES\"");
        Rom *rom = nullptr;
        for (Rom *r : roms)
            if (r->rows == lines)
                rom = r;
        if (!rom)
            fail("no ROM of " + std::to_string(lines) + " lines");
        for (int line = 0; line < lines; ++line) {
            ++number;
            if (!std::getline(in, text) || text.size() != 8 ||
                text.find_first_not_of(".#") != std::string::npos)
                fail("expected 8 dots, '#' or '.'");
            uint8_t bits = 0;
            for (int dot = 0; dot < 8; ++dot)
                if (text[size_t(dot)] == '#')
                    bits |= uint8_t(0x80 >> dot);
            rom->glyph(int(code))[line] = bits;
        }
    }
}

// ---------------------------------------------------------------- fixed pieces

void exact_blocks(Rom &rom) {
    const int half = rom.rows / 2;
    for (int line = 0; line < rom.rows; ++line) {
        rom.glyph(0xDB)[line] = 0xFF;
        rom.glyph(0xDC)[line] = line >= half ? 0xFF : 0x00;
        rom.glyph(0xDD)[line] = 0xF0;
        rom.glyph(0xDE)[line] = 0x0F;
        rom.glyph(0xDF)[line] = line < half ? 0xFF : 0x00;
    }
}

// ---------------------------------------------------------------- output

void write_table(std::ostream &out, const char *name, const Rom &rom) {
    out << "extern const uint8_t " << name << "[" << rom.bytes.size() << "];\n";
    out << "const uint8_t " << name << "[" << rom.bytes.size() << "] = {\n";
    for (int code = 0; code < kCodes; ++code) {
        out << "   ";
        for (int line = 0; line < rom.rows; ++line) {
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02X,", rom.glyph(code)[line]);
            out << hex;
        }
        char comment[16];
        std::snprintf(comment, sizeof comment, " // %02Xh\n", code);
        out << comment;
    }
    out << "};\n\n";
}

void write_binary(const std::string &path, const Rom &rom) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(rom.bytes.data()), std::streamsize(rom.bytes.size()));
    if (!out)
        throw std::runtime_error(path + ": cannot write");
}

int print_text(const std::string &path, int rows) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (rows <= 0 || bytes.size() != size_t(kCodes) * rows) {
        std::cerr << "charrom: " << path << " is not a ROM of " << rows << " lines a glyph\n";
        return 1;
    }
    for (int first = 0; first < kCodes; first += 16) {
        for (int line = 0; line < rows; ++line) {
            for (int code = first; code < first + 16; ++code) {
                for (int dot = 0; dot < 8; ++dot)
                    std::cout << ((bytes[size_t(code * rows + line)] & (0x80 >> dot)) ? '#' : '.');
                std::cout << ' ';
            }
            std::cout << '\n';
        }
        std::cout << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        if (argc == 4 && std::string(argv[1]) == "--text")
            return print_text(argv[2], std::stoi(argv[3]));
        if (argc != 6) {
            std::cerr << "usage: charrom FONT14.pcf.gz FONT16.pcf.gz EXTRA.txt OUT.cpp OUT_DIR\n"
                         "       charrom --text ROM.bin ROWS\n";
            return 2;
        }
        Rom rom14 = PcfReader(read_gzip(argv[1]), argv[1]).rom(14);
        Rom rom16 = PcfReader(read_gzip(argv[2]), argv[2]).rom(16);
        Rom rom8 = eight_line_rom(rom14);
        add_drawn_glyphs(argv[3], {&rom8, &rom14, &rom16});
        for (Rom *rom : {&rom8, &rom14, &rom16}) {
            std::fill_n(rom->glyph(0x00), rom->rows, 0); // the fonts' "no glyph" box
            exact_blocks(*rom);
        }

        std::ofstream out(argv[4]);
        out << "// Generated by tools/charrom from the Terminus Font (SIL Open Font License\n"
               "// 1.1): the simulated adapters' code page 437 character ROMs.\n"
               "#include <cstdint>\n\n";
        write_table(out, "pc_rom_8x8", rom8);
        write_table(out, "pc_rom_8x14", rom14);
        write_table(out, "pc_rom_8x16", rom16);
        if (!out)
            throw std::runtime_error(std::string(argv[4]) + ": cannot write");
        std::string dir = argv[5];
        write_binary(dir + "/rom_8x8.bin", rom8);
        write_binary(dir + "/rom_8x14.bin", rom14);
        write_binary(dir + "/rom_8x16.bin", rom16);
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "charrom: " << e.what() << "\n";
        return 1;
    }
}
