// The character generators of the simulated adapters, code page 437: 256
// glyphs, one byte a glyph line, bit 7 the leftmost dot. The CGA's has 8
// lines a glyph (the heavy form the card shows by default; the EGA's 8x8
// set is the same); the MDA's 14 (its 9th dot column is made by the
// adapter, not stored; the EGA's 8x14 set is the same); the VGA's 16, shown
// 9 dots wide in mode 7 by the MDA's rule.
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
