/*
 * Loads a gzip-compressed PCF font into memory and turns its bitmaps into lists of lit dots. The
 * constructor reads the table directory first, since the four table readers find their data
 * through it. glyph() then goes from the encoded value through index_ to a glyph number, which
 * selects both the metrics and the bitmap offset. Past the signature, reads go through byte(), so
 * a short file or a wild offset ends in an exception instead of a read outside the data.
 */
#include "pcf_font.h"

#include <zlib.h>

#include <stdexcept>

namespace {

constexpr uint32_t kAccelerators = 1 << 1, kMetrics = 1 << 2, kBitmaps = 1 << 3,
                   kEncodings = 1 << 5, kBdfAccelerators = 1 << 8;
constexpr uint32_t kCompressedMetrics = 0x100, kByteMsbFirst = 4, kBitMsbFirst = 8;
constexpr uint16_t kNoGlyph = 0xFFFF;

std::vector<uint8_t> read_gzip(const std::string &path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error(path + ": cannot open");
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    int got;
    // gzread returns 0 at the end and a negative number on error, so got is tested after the loop,
    // when the file has been closed on either outcome.
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    gzclose(file);
    if (got < 0)
        throw std::runtime_error(path + ": not a readable gzip file");
    return data;
}

} // namespace

PcfFont::PcfFont(const std::string &path) : path_(path), data_(read_gzip(path)) {
    if (data_.size() < 8 || data_[0] != 1 || data_[1] != 'f' || data_[2] != 'c' || data_[3] != 'p')
        fail("not a PCF font");
    uint32_t count = u32(4, false);
    for (uint32_t i = 0; i < count; ++i) {
        // Directory entries of 16 bytes follow the 8-byte header, little-endian: type, format,
        // size, offset. Only the type and the offset are kept; the format is read again at the
        // table itself.
        size_t entry = 8 + 16 * size_t(i);
        tables_.push_back({u32(entry, false), u32(entry + 12, false)});
    }
    read_metrics();
    read_bitmaps();
    read_encoding();
    read_ascent();
}

std::optional<std::vector<Dot>> PcfFont::glyph(uint32_t encoded) const {
    uint32_t row = encoded >> 8, column = encoded & 0xFF;
    if (row < min_row_ || row > max_row_ || column < min_column_ || column > max_column_)
        return std::nullopt;
    uint32_t columns = max_column_ - min_column_ + 1;
    // The index runs row by row over the encoded rectangle. With columns 0-255 and rows from 0,
    // U+2591 is row 25h, column 91h, entry 37 * 256 + 145 = 9617.
    uint16_t g = index_[(row - min_row_) * columns + (column - min_column_)];
    if (g == kNoGlyph || g >= metrics_.size() || g >= offsets_.size())
        return std::nullopt;
    const Metrics &m = metrics_[g];
    const int width = m.right - m.left;
    // The format's low two bits give the row padding as a power of two: 1, 2, 4 or 8 bytes. A row
    // 9 dots wide needs 2 bytes, and with a padding of 4 takes 4.
    const int pad = 1 << (bitmap_format_ & 3);
    const int stride = ((width + 7) / 8 + pad - 1) / pad * pad;
    const bool msb_first = bitmap_format_ & kBitMsbFirst;
    std::vector<Dot> dots;
    for (int y = 0; y < m.ascent + m.descent; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t bits = byte(bitmaps_ + offsets_[g] + size_t(y * stride + x / 8));
            int bit = msb_first ? 7 - x % 8 : x % 8;
            if (bits >> bit & 1)
                dots.push_back({m.left + x, ascent_ - m.ascent + y});
        }
    return dots;
}

void PcfFont::fail(const std::string &what) const {
    throw std::runtime_error(path_ + ": " + what);
}

uint8_t PcfFont::byte(size_t at) const {
    if (at >= data_.size())
        fail("truncated");
    return data_[at];
}

uint32_t PcfFont::u16(size_t at, bool big) const {
    return big ? uint32_t(byte(at) << 8 | byte(at + 1)) : uint32_t(byte(at + 1) << 8 | byte(at));
}

uint32_t PcfFont::u32(size_t at, bool big) const {
    return big ? (u16(at, true) << 16 | u16(at + 2, true))
               : (u16(at + 2, false) << 16 | u16(at, false));
}

// A table's start (past its format word) and its format.
size_t PcfFont::table(uint32_t type, uint32_t &format) const {
    for (const Table &t : tables_)
        if (t.type == type) {
            // The format word is little-endian even when it declares the rest of its table
            // big-endian.
            format = u32(t.offset, false);
            return t.offset + 4;
        }
    fail("a table is missing");
}

void PcfFont::read_metrics() {
    uint32_t format;
    size_t at = table(kMetrics, format);
    bool big = format & kByteMsbFirst;
    if (format & kCompressedMetrics) {
        uint32_t count = u16(at, big);
        at += 2;
        // Compressed metrics are single bytes biased by 80h, so 88h means 8. The third byte, the
        // advance width, is skipped.
        for (uint32_t i = 0; i < count; ++i, at += 5)
            metrics_.push_back(
                {byte(at) - 0x80, byte(at + 1) - 0x80, byte(at + 3) - 0x80, byte(at + 4) - 0x80});
    } else {
        uint32_t count = u32(at, big);
        at += 4;
        auto s16 = [&](size_t p) { return int(int16_t(u16(p, big))); };
        // Uncompressed entries hold six 16-bit values; the width at +4 and the attributes at +10
        // are skipped.
        for (uint32_t i = 0; i < count; ++i, at += 12)
            metrics_.push_back({s16(at), s16(at + 2), s16(at + 6), s16(at + 8)});
    }
}

void PcfFont::read_bitmaps() {
    size_t at = table(kBitmaps, bitmap_format_);
    bool big = bitmap_format_ & kByteMsbFirst;
    // glyph() addresses the bitmap byte by byte, which holds only for a scan unit of one byte.
    if ((bitmap_format_ >> 4 & 3) != 0)
        fail("bitmaps stored in units wider than a byte");
    uint32_t count = u32(at, big);
    at += 4;
    for (uint32_t i = 0; i < count; ++i, at += 4)
        offsets_.push_back(u32(at, big));
    bitmaps_ = at + 16; // past the four bitmap sizes
}

void PcfFont::read_encoding() {
    uint32_t format;
    size_t at = table(kEncodings, format);
    bool big = format & kByteMsbFirst;
    min_column_ = u16(at, big);
    max_column_ = u16(at + 2, big);
    min_row_ = u16(at + 4, big);
    max_row_ = u16(at + 6, big);
    // These checks also keep the unsigned subtractions here and in glyph() from wrapping round to
    // a huge count.
    if (min_column_ > max_column_ || min_row_ > max_row_ || max_column_ > 0xFF)
        fail("a bad encoding table");
    // The entries start at +10, after the four limits and the default character.
    size_t count = size_t(max_column_ - min_column_ + 1) * (max_row_ - min_row_ + 1);
    for (size_t i = 0; i < count; ++i)
        index_.push_back(uint16_t(u16(at + 10 + 2 * i, big)));
}

// The font's ascent, from the accelerator table: the top line of its cell.
void PcfFont::read_ascent() {
    uint32_t format;
    // The BDF accelerators are preferred, but table() throws for a missing type, so their presence
    // is tested first.
    bool bdf = false;
    for (const Table &t : tables_)
        bdf |= t.type == kBdfAccelerators;
    size_t at = table(bdf ? kBdfAccelerators : kAccelerators, format);
    bool big = format & kByteMsbFirst;
    // The ascent follows eight one-byte fields.
    ascent_ = int(int32_t(u32(at + 8, big)));
}
