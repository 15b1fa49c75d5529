// Colours of the monitors: the RGBI colour monitor's 16 and the VGA's
// default 256-colour palette, and the monochrome levels in grey and on each
// phosphor.
#include "sim/monitor/palettes.h"

#include <algorithm>
#include <array>
#include <cmath>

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

// The enhanced colour display: each gun two thirds from its primary bit
// (bits 0-2: blue, green, red), one third from its secondary (bits 3-5).
Rgb ega_colour(int index) {
    auto gun = [index](int primary, int secondary) {
        return uint8_t(((index >> primary) & 1) * 0xAA + ((index >> secondary) & 1) * 0x55);
    };
    return {gun(2, 5), gun(1, 4), gun(0, 3)};
}

} // namespace

std::array<Rgb, 256> dac_table(const DacColours &dac) {
    std::array<Rgb, 256> table;
    for (int i = 0; i < 256; ++i)
        table[i] = dac_colour(dac[i][0] & 0x3F, dac[i][1] & 0x3F, dac[i][2] & 0x3F);
    return table;
}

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

// sRGB's transfer curve, both ways (levels 0..1).
double srgb_to_linear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
uint8_t linear_to_srgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(encoded * 255));
}

// A phosphor's colour at full drive, from its CIE 1931 (x, y) chromaticity:
// XYZ to linear sRGB (D65); a colour outside sRGB's gamut gets the least
// white that brings every channel to zero or more, so the hue stays; then the
// strongest channel is scaled to full. `light` is the linear level of the
// strongest channel.
Rgb chromaticity_colour(double x, double y, double light) {
    double X = x / y, Y = 1.0, Z = (1 - x - y) / y;
    double rgb[3] = {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
                     0.0557 * X - 0.2040 * Y + 1.0570 * Z};
    double least = std::min({0.0, rgb[0], rgb[1], rgb[2]});
    for (double &c : rgb)
        c -= least;
    double most = std::max({rgb[0], rgb[1], rgb[2]});
    return {linear_to_srgb(rgb[0] / most * light), linear_to_srgb(rgb[1] / most * light),
            linear_to_srgb(rgb[2] / most * light)};
}

// Published chromaticities (the JEDEC phosphor type designations, CIE 1931):
// P39 (Zn2SiO4:Mn,As), the 5151's long-persistence green, x 0.223 y 0.698;
// P3 (Zn8BeSi5O19:Mn), the classic amber of monochrome terminals (P134 is
// close to it), x 0.523 y 0.469. White is D65 (x 0.3127, y 0.3290).
struct Chromaticity {
    double x, y;
};
constexpr Chromaticity kPhosphorChromaticity[3] = {
    {0.223, 0.698}, {0.523, 0.469}, {0.3127, 0.3290}};

// The normal level is the grey palette's AAh in linear light; bright is full.
std::array<Rgb, 3> make_phosphor_levels(Phosphor phosphor) {
    Chromaticity c = kPhosphorChromaticity[static_cast<int>(phosphor)];
    return {kMdaBlack, chromaticity_colour(c.x, c.y, srgb_to_linear(0xAA / 255.0)),
            chromaticity_colour(c.x, c.y, 1.0)};
}

std::array<Rgb, 256> make_table(PaletteKind palette, Phosphor phosphor) {
    std::array<Rgb, 256> table{};
    switch (palette) {
    case PaletteKind::Rgbi:
        for (int i = 0; i < 16; ++i)
            table[i] = rgbi_colour(i);
        break;
    case PaletteKind::Phosphor: {
        std::array<Rgb, 3> levels = make_phosphor_levels(phosphor);
        std::copy(levels.begin(), levels.end(), table.begin());
        break;
    }
    case PaletteKind::Ega64:
        for (int i = 0; i < 64; ++i)
            table[i] = ega_colour(i);
        break;
    case PaletteKind::Dac:
        break; // the frame's own colours: dac_table
    }
    return table;
}

constexpr int kPaletteKinds = 4;
constexpr int kPhosphors = 3;

} // namespace

const Rgb *palette_table(PaletteKind palette, Phosphor phosphor) {
    static const auto tables = [] {
        std::array<std::array<Rgb, 256>, kPaletteKinds * kPhosphors> all{};
        for (int kind = 0; kind < kPaletteKinds; ++kind)
            for (int p = 0; p < kPhosphors; ++p)
                all[kind * kPhosphors + p] =
                    make_table(static_cast<PaletteKind>(kind), static_cast<Phosphor>(p));
        return all;
    }();
    return tables[static_cast<int>(palette) * kPhosphors + static_cast<int>(phosphor)].data();
}

Rgb palette_colour(PaletteKind palette, int index, Phosphor phosphor) {
    return palette_table(palette, phosphor)[index & 0xFF];
}

Rgb phosphor_colour(Phosphor phosphor, int level) {
    return palette_colour(PaletteKind::Phosphor, level, phosphor);
}

} // namespace sim
