// What an adapter's scan gives the monitor: one byte a dot, one row a scan
// line, border included, at the monitor's fixed size. The byte is an index
// into the palette the frame names; only the monitor (monitor.h) knows the
// colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sim {

enum class PaletteKind : uint8_t {
    Rgbi,     // 0-15, the RGBI colour monitor
    Phosphor, // kMonoOff, kMonoNormal, kMonoBright on the monochrome monitor's phosphor
    Ega64,    // 0-63, the EGA's enhanced colour display: rgbRGB, secondary bits a third
    Dac,      // 0-255, the frame's own `dac` (a VGA's DAC as it was scanned)
};

// A VGA DAC's colours: red, green and blue, 6-bit levels.
using DacColours = std::array<std::array<uint8_t, 3>, 256>;

constexpr uint8_t kMonoOff = 0;
constexpr uint8_t kMonoNormal = 1;
constexpr uint8_t kMonoBright = 2;

// Where a monitor's active area sits in its frame, and how the frame looks.
struct FrameLayout {
    int width, height;      // dots and scan lines, border included
    int origin_x, origin_y; // the first active dot and scan line
    int line_repeat;        // picture rows a scan line gives (line doubling)
    PaletteKind palette;
};

// Colour monitor on a CGA or EGA, 200-line modes: 640 dots (the 14.318 MHz
// dot clock: 320-wide modes give each pixel two dots) by 200 scan lines of
// active area, inside a border of 40 dots left and right and 20 lines above
// and below. The picture shows each scan line twice.
constexpr FrameLayout kColourFrame{720, 240, 40, 20, 2, PaletteKind::Rgbi};
// Monochrome monitor: 720 dots by 350 lines (80 x 25 cells of 9 x 14) inside
// a black border of 16 dots left and right and 12 lines above and below.
constexpr FrameLayout kMdaFrame{752, 374, 16, 12, 1, PaletteKind::Phosphor};

// The dots of one active scan line, cut off at the tube's edge.
struct ActiveLine {
    uint8_t *dots;
    int end; // dots that reach the tube
    void put(int x, uint8_t index) {
        if (x < end)
            dots[x] = index;
    }
};

// Eight dots at once: each set bit of `bits` (bit 7 first) gives `fg`, each
// clear one `bg`, one byte a dot.
inline uint64_t dot_mask(uint8_t bits) {
    uint64_t mask = 0;
    for (int i = 0; i < 8; ++i)
        if (bits & (0x80 >> i))
            mask |= uint64_t(0xFF) << (8 * i);
    return mask;
}
struct DotMasks {
    uint64_t of[256];
    DotMasks() {
        for (int b = 0; b < 256; ++b)
            of[b] = dot_mask(uint8_t(b));
    }
};
inline const DotMasks &dot_masks() {
    static const DotMasks masks;
    return masks;
}
inline uint64_t eight_dots(uint64_t mask, uint8_t fg, uint8_t bg) {
    constexpr uint64_t kEach = 0x0101010101010101ull;
    return ((fg * kEach) & mask) | ((bg * kEach) & ~mask);
}

// What the card's signal carries beside the dots, as far as a composite
// monitor cares: whether the card sends its colour burst, and whether its
// character clock is the 80-column one (the horizontal sync it times then
// ends before the burst would start, so the back porch shows the border).
struct SignalFacts {
    bool colour_burst = false;
    bool high_res_clock = false;
};

struct IndexedFrame {
    int width = 0, height = 0;
    int origin_x = 0, origin_y = 0;
    int line_repeat = 1;
    PaletteKind palette = PaletteKind::Rgbi;
    SignalFacts signal;        // what a composite monitor needs of the card's signal
    DacColours dac{};          // PaletteKind::Dac only
    std::vector<uint8_t> dots; // width * height, rows top to bottom

    // Sizes the frame for `layout` with every dot `fill`; keeps the storage
    // of an earlier frame.
    void reset(const FrameLayout &layout, uint8_t fill) {
        take_layout(layout);
        dots.assign(static_cast<size_t>(width) * height, fill);
    }
    // The same, but only the dots outside the first `lines` active lines'
    // first `line_dots` dots get `fill`: for a scan that draws all of those
    // itself, so that they are written once, not twice.
    void reset_around(const FrameLayout &layout, uint8_t fill, int line_dots, int lines) {
        take_layout(layout);
        dots.resize(static_cast<size_t>(width) * height);
        uint8_t *all = dots.data();
        int first = origin_y, last = origin_y + lines; // the drawn lines
        std::memset(all, fill, static_cast<size_t>(first) * width);
        std::memset(row(last), fill, static_cast<size_t>(height - last) * width);
        int right = origin_x + line_dots;
        for (int y = first; y < last; ++y) {
            std::memset(row(y), fill, static_cast<size_t>(origin_x));
            std::memset(row(y) + right, fill, static_cast<size_t>(width - right));
        }
    }
    void take_layout(const FrameLayout &layout) {
        width = layout.width;
        height = layout.height;
        origin_x = layout.origin_x;
        origin_y = layout.origin_y;
        line_repeat = layout.line_repeat;
        palette = layout.palette;
        signal = {}; // a CGA scan sets its own
    }
    uint8_t *row(int y) { return dots.data() + static_cast<size_t>(y) * width; }
    const uint8_t *row(int y) const { return dots.data() + static_cast<size_t>(y) * width; }
    // The scan lines of the active area that reach the tube.
    int active_lines_shown() const { return height - origin_y; }
    ActiveLine active_line(int line) { return {row(origin_y + line) + origin_x, width - origin_x}; }
    // Frame dot (x, y), 0 outside the frame.
    uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return row(y)[x];
    }
    // Dot x of scan line `line` of the active area (negative values reach
    // into the border).
    uint8_t active_dot(int x, int line) const { return at(origin_x + x, origin_y + line); }
};

} // namespace sim
