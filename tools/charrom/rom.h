// A character ROM: 256 glyphs of `rows` lines, one byte a line, bit 7 the
// leftmost dot, glyph after glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kCodes = 256;

struct Rom {
    explicit Rom(int line_count)
        : rows(line_count), bytes(size_t(kCodes) * size_t(line_count), 0) {}
    int rows;
    std::vector<uint8_t> bytes;
    uint8_t *glyph(int code) { return bytes.data() + code * rows; }
    const uint8_t *glyph(int code) const { return bytes.data() + code * rows; }
};
