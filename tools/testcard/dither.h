// Ordered (Bayer) dithering between two colours of a form.
#pragma once

#include <cstdint>

namespace testcard {

// A colour as a form shows it: `level` sixty-fourths of the pixels take `mix`,
// the rest `base`. Solid colours have level 0.
struct Ink {
    std::uint8_t base;
    std::uint8_t mix;
    int level;
};

constexpr Ink solid(std::uint8_t colour) {
    return {colour, colour, 0};
}
constexpr Ink blend(std::uint8_t base, std::uint8_t mix, int level) {
    return {base, mix, level};
}

// The colour index of `ink` at pixel (x, y). The 8x8 Bayer pattern spreads the
// mixed pixels evenly, so a half mix is a checkerboard and areas stay calm.
std::uint8_t dither(const Ink &ink, int x, int y);

} // namespace testcard
