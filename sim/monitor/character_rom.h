// The character generators of the simulated adapters: 256 glyphs, one byte a
// glyph row, bit 7 the leftmost dot. The CGA's has 8 rows a glyph; the MDA's
// 14 (its 9th dot column is made by the adapter, not stored); the VGA's
// 16-row form is for its 9x16 cells of mode 7.
#pragma once

#include <cstdint>

namespace sim {

constexpr int kCgaGlyphRows = 8;
constexpr int kMdaGlyphRows = 14;
constexpr int kVgaGlyphRows = 16;
const uint8_t *cga_font_rom();
const uint8_t *mda_font_rom();
const uint8_t *vga_font_rom();

} // namespace sim
