// The parts of an X11 portable compiled font (PCF, gzip-compressed as Debian
// ships them) a fixed-cell bitmap font needs: the metrics, the bitmaps, the
// font's ascent and the index from an encoded character to its glyph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Dot {
    int x, y;
};

class PcfFont {
  public:
    // Reads the font; throws std::runtime_error naming the file on bad input.
    explicit PcfFont(const std::string &path);

    // The lit dots of the glyph of `encoded` (the byte of a single-byte font,
    // row * 256 + column of a two-byte one, for ISO 10646 fonts the Unicode
    // value), in the font's cell: x from its left edge, y from its top line
    // (the font's ascent above the baseline). Nothing when the font lacks it.
    std::optional<std::vector<Dot>> glyph(uint32_t encoded) const;

  private:
    struct Metrics {
        int left, right, ascent, descent;
    };
    struct Table {
        uint32_t type, offset;
    };

    [[noreturn]] void fail(const std::string &what) const;
    uint8_t byte(size_t at) const;
    uint32_t u16(size_t at, bool big) const;
    uint32_t u32(size_t at, bool big) const;
    size_t table(uint32_t type, uint32_t &format) const;
    void read_metrics();
    void read_bitmaps();
    void read_encoding();
    void read_ascent();

    std::string path_;
    std::vector<uint8_t> data_;
    std::vector<Table> tables_;
    std::vector<Metrics> metrics_;
    std::vector<uint32_t> offsets_;
    size_t bitmaps_ = 0;
    uint32_t bitmap_format_ = 0;
    int ascent_ = 0;
    uint32_t min_column_ = 0, max_column_ = 0, min_row_ = 0, max_row_ = 0;
    std::vector<uint16_t> index_;
};
