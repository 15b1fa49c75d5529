// The monitors' colours: the only place that knows RGB values.
#pragma once

#include <cstdint>

#include "sim/monitor/indexed_frame.h"

namespace sim {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// The 16 colours of an RGBI monitor (0 black .. 15 white; 6 is brown).
Rgb rgbi_colour(int index);
// The VGA's default 256-colour palette, as 8-bit levels.
Rgb vga_default_colour(int index);

// Monochrome monitor levels (kMonoOff, kMonoNormal, kMonoBright).
constexpr Rgb kMdaBlack{0x00, 0x00, 0x00};
constexpr Rgb kMdaNormal{0xAA, 0xAA, 0xAA};
constexpr Rgb kMdaBright{0xFF, 0xFF, 0xFF};

// The colour of `index` in a frame's palette.
Rgb palette_colour(PaletteKind palette, int index);
// The whole palette, 256 entries (indices past the palette's end are black).
const Rgb *palette_table(PaletteKind palette);

} // namespace sim
