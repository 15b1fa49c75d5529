// Colours of the monitors: the RGBI colour monitor's 16 and the VGA's
// default 256-colour palette, and the monochrome monitor's three levels.
#include "sim/monitor/palettes.h"

#include <array>

namespace sim {

namespace {

// A VGA DAC level (6 bits) as an 8-bit level: 2Ah becomes AAh, 3Fh FFh.
uint8_t dac_level(int v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

Rgb dac_colour(int r, int g, int b) {
    return {dac_level(r), dac_level(g), dac_level(b)};
}

// One of the 24 hues of a palette block: the wheel runs blue, magenta, red,
// yellow, green, cyan and back to blue, each sixth in four steps through the
// five levels from `s[0]` (least) to `s[4]` (most).
Rgb hue_colour(int hue, const std::array<int, 5> &s) {
    int step = hue % 4;
    int lo = s[0], hi = s[4];
    int up = s[step], down = s[4 - step];
    switch (hue / 4) {
    case 0:
        return dac_colour(up, lo, hi); // blue -> magenta
    case 1:
        return dac_colour(hi, lo, down); // magenta -> red
    case 2:
        return dac_colour(hi, up, lo); // red -> yellow
    case 3:
        return dac_colour(down, hi, lo); // yellow -> green
    case 4:
        return dac_colour(lo, hi, up); // green -> cyan
    default:
        return dac_colour(lo, down, hi); // cyan -> blue
    }
}

std::array<Rgb, 256> make_vga_palette() {
    std::array<Rgb, 256> p{};
    for (int i = 0; i < 16; ++i)
        p[i] = rgbi_colour(i);
    static const int greys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                  0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (int i = 0; i < 16; ++i)
        p[16 + i] = dac_colour(greys[i], greys[i], greys[i]);
    // Three intensities (high, medium, low), each in three saturations: the
    // level sets of the hue wheels, least saturated last.
    static const std::array<int, 5> levels[9] = {
        {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
        {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
        {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
        {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
    for (int block = 0; block < 9; ++block)
        for (int hue = 0; hue < 24; ++hue)
            p[32 + block * 24 + hue] = hue_colour(hue, levels[block]);
    // 248..255 stay black.
    return p;
}

} // namespace

Rgb rgbi_colour(int index) {
    static const Rgb colours[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
    return colours[index & 0x0F];
}

Rgb vga_default_colour(int index) {
    static const std::array<Rgb, 256> palette = make_vga_palette();
    return palette[index & 0xFF];
}

namespace {

std::array<Rgb, 256> make_table(PaletteKind palette) {
    std::array<Rgb, 256> table{};
    switch (palette) {
    case PaletteKind::Rgbi:
        for (int i = 0; i < 16; ++i)
            table[i] = rgbi_colour(i);
        break;
    case PaletteKind::VgaDefault:
        for (int i = 0; i < 256; ++i)
            table[i] = vga_default_colour(i);
        break;
    case PaletteKind::Monochrome:
        table[kMonoOff] = kMdaBlack;
        table[kMonoNormal] = kMdaNormal;
        table[kMonoBright] = kMdaBright;
        break;
    }
    return table;
}

} // namespace

const Rgb *palette_table(PaletteKind palette) {
    static const std::array<Rgb, 256> tables[3] = {make_table(PaletteKind::Rgbi),
                                                   make_table(PaletteKind::VgaDefault),
                                                   make_table(PaletteKind::Monochrome)};
    return tables[static_cast<int>(palette)].data();
}

Rgb palette_colour(PaletteKind palette, int index) {
    return palette_table(palette)[index & 0xFF];
}

} // namespace sim
