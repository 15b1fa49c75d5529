// The monitors' colours: the only place that knows RGB values.
#pragma once

#include <array>
#include <cstdint>

#include "sim/video/indexed_frame.h"

namespace sim {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// The 16 colours of an RGBI monitor (0 black .. 15 white; 6 is brown).
Rgb rgbi_colour(int index);
// The VGA's default 256-colour palette, as 8-bit levels.
Rgb vga_default_colour(int index);

// The monochrome levels (kMonoOff, kMonoNormal, kMonoBright) in grey, as a
// white phosphor shows them.
constexpr Rgb kMdaBlack{0x00, 0x00, 0x00};
constexpr Rgb kMdaNormal{0xAA, 0xAA, 0xAA};
constexpr Rgb kMdaBright{0xFF, 0xFF, 0xFF};

// The monochrome monitor's phosphor: the IBM 5151's green, or the amber and
// white tubes other monochrome monitors had.
enum class Phosphor : uint8_t { Green, Amber, White };

// The colour of a monochrome level (kMonoOff, kMonoNormal, kMonoBright) on
// `phosphor`.
Rgb phosphor_colour(Phosphor phosphor, int level);

// The colour of `index` in a frame's palette; `phosphor` matters only to
// PaletteKind::Phosphor.
Rgb palette_colour(PaletteKind palette, int index, Phosphor phosphor = Phosphor::Green);
// The whole palette, 256 entries (indices past the palette's end are black;
// PaletteKind::Dac is all black here: its colours are the frame's).
const Rgb *palette_table(PaletteKind palette, Phosphor phosphor = Phosphor::Green);
// A DAC's 6-bit levels as the monitor shows them.
std::array<Rgb, 256> dac_table(const DacColours &dac);

} // namespace sim
