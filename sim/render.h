// The monitor model: turns adapter state into the picture a monitor shows.
//
// Every picture is what the tube shows of one frame: the active area with the
// border (overscan) around it, at a fixed size per monitor kind, so that the
// same dot always lands on the same picture pixel. The pictures are not in
// square pixels: each monitor's whole picture fills a 4:3 screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/machine.h"

namespace sim {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes, rows top to bottom
};

// One picture per monitor of the machine, left to right: the colour monitor
// (CGA, EGA or VGA) first, then the monochrome one.
std::vector<Picture> render_monitors(const Machine &machine);

// The pictures side by side on a black ground, tops aligned.
Picture side_by_side(const std::vector<Picture> &pictures);

// Writes a PNG file; false when the file cannot be written.
bool write_png(const std::string &path, const Picture &picture);

// ---------------------------------------------------------------------------
// The parts of the model, usable without a Machine.

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// The colour of picture pixel (x, y); black outside the picture.
Rgb pixel_at(const Picture &picture, int x, int y);

// The 16 colours of an RGBI monitor (0 black .. 15 white; 6 is brown).
Rgb rgbi_colour(int index);
// The VGA's default 256-colour palette, as 8-bit levels.
Rgb vga_default_colour(int index);

// Monochrome monitor levels.
constexpr Rgb kMdaBlack{0x00, 0x00, 0x00};
constexpr Rgb kMdaNormal{0xAA, 0xAA, 0xAA};
constexpr Rgb kMdaBright{0xFF, 0xFF, 0xFF};

// Character generators: 256 glyphs, one byte a glyph row, bit 7 the leftmost
// dot. The CGA's has 8 rows a glyph; the MDA's 14 rows (its 9th dot column is
// made by the adapter, not stored).
constexpr int kCgaGlyphRows = 8;
constexpr int kMdaGlyphRows = 14;
const uint8_t *cga_font_rom();
const uint8_t *mda_font_rom();

// Colour monitor (CGA, EGA, VGA) picture: 640 dots by 200 scan lines of
// active area, every scan line drawn twice, inside a border of 40 dots left
// and right and 20 scan lines above and below. Dot x of scan line y of the
// active area is picture pixel (40 + x, 40 + 2y) and (40 + x, 41 + 2y).
// A CRT controller that asks for more than fits is cut off at the edge of
// the tube's visible area.
constexpr int kColourBorderDots = 40;
constexpr int kColourBorderLines = 20;
constexpr int kColourActiveDots = 640;
constexpr int kColourActiveLines = 200;
constexpr int kColourWidth = kColourActiveDots + 2 * kColourBorderDots;          // 720
constexpr int kColourHeight = 2 * (kColourActiveLines + 2 * kColourBorderLines); // 480

// Monochrome monitor picture: 720 dots by 350 scan lines of active area
// (80 x 25 cells of 9 x 14), drawn once, inside a black border of 16 dots
// left and right and 12 lines above and below.
constexpr int kMdaBorderDots = 16;
constexpr int kMdaBorderLines = 12;
constexpr int kMdaActiveDots = 720;
constexpr int kMdaActiveLines = 350;
constexpr int kMdaWidth = kMdaActiveDots + 2 * kMdaBorderDots;    // 752
constexpr int kMdaHeight = kMdaActiveLines + 2 * kMdaBorderLines; // 374

// The screen shape each picture fills on its monitor.
constexpr double kMonitorAspect = 4.0 / 3.0;

// `frame` is the frame number since power-on; it sets the blink phases.
Picture render_cga(const CgaState &cga, uint64_t frame);
Picture render_mda(const MdaState &mda, uint64_t frame);
Picture render_ega_vga(const EgaVgaState &adapter, uint64_t frame);

// Blink phases: character blink toggles every 16 frames, the cursor every 8;
// both start in the visible phase at frame 0.
constexpr uint64_t kTextBlinkFrames = 16;
constexpr uint64_t kCursorBlinkFrames = 8;

} // namespace sim
