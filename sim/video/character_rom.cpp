// The character generators' contents are made at build time by
// tools/charrom from the Terminus Font (SIL Open Font License 1.1), the X11
// misc-fixed fonts (public domain) and glyphs drawn by rule and by hand.
#include "sim/video/character_rom.h"

extern const uint8_t pc_rom_8x8[256 * sim::kCgaGlyphRows];
extern const uint8_t pc_rom_8x14[256 * sim::kMdaGlyphRows];
extern const uint8_t pc_rom_8x16[256 * sim::kVgaGlyphRows];

namespace sim {

const uint8_t *cga_font_rom() {
    return pc_rom_8x8;
}

const uint8_t *mda_font_rom() {
    return pc_rom_8x14;
}

const uint8_t *vga_font_rom() {
    return pc_rom_8x16;
}

} // namespace sim
