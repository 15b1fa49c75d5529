// An EGA or VGA on its colour monitor. The graphics modes are drawn from
// the registers and the planes: mode 13h through chain-4 and the VGA's
// default palette, each pixel two dots wide; modes 4-6 through the graphics
// controller's shift modes and the attribute controller's palette. The text
// modes 0-3 are still the CGA's scan of the CGA-compatible copy the BIOS
// mode set left, over the planes as the CPU sees them at B800h; the VGA's
// monochrome text mode 7 is the MDA's scan with the VGA's 9x16 cells at
// 720x400.
//
// Text modes 0-3 whose CRT controller registers a program has changed so
// that they describe another text frame than the mode set's are drawn from
// those registers instead (see text_geometry): the columns, the scan lines a
// character row, the lines shown, the start address and the split. The
// VGA's 400-line frame is shown in the model's 200 lines, one line for each
// two: its 16-line cells become the 8x8 ones of the CGA-compatible scan,
// each pair of its scan lines one line of the 8x8 glyph.
//
// Simplifications: the 200-line text modes use the 8x8 character generator
// (the real adapters have taller cells), the cursor registers are not
// modelled (the mode set leaves the cursor off), and the VGA's DAC is taken
// to hold what its BIOS loads (the default palette in mode 13h, the 200-line
// colours of the EGA in modes 4-6). The reprogrammed text ignores the
// preset row scan and the horizontal timing (the monitor is taken to keep
// its sync), and fetches from the 32 KB window at B800h.
#include "sim/ega_vga/scan.h"

#include <algorithm>
#include <vector>

#include "sim/cga/scan.h"
#include "sim/crtc6845/frame_view.h"
#include "sim/mda/scan.h"
#include "sim/video/character_rom.h"

namespace sim {

namespace {

using R = EgaVgaCrtcRegister;

constexpr int kMode13hPixels = 320;
constexpr int kMode13hLines = 200;

// The 256-colour shift (mode 13h): each pixel one byte, fetched through
// chain-4 (the byte at address n lives in plane n & 3), the rows `Offset`
// double words apart from the start address. Each pixel is two dots wide
// and the 400 lines are shown in the 200 of the model.
void scan_256_colours(const EgaVgaState &adapter, IndexedFrame &out) {
    FrameLayout layout = kColourFrame;
    layout.palette = PaletteKind::VgaDefault;
    out.reset(layout, 0);
    const EgaVgaCrtc &crtc = adapter.crtc;
    const uint32_t start = uint32_t(crtc[R::StartAddressH] << 8 | crtc[R::StartAddressL]) * 4;
    const uint32_t row_bytes = crtc[R::Offset] * 8u;
    for (int y = 0; y < kMode13hLines; ++y) {
        uint8_t *dots = out.active_line(y).dots;
        for (int x = 0; x < kMode13hPixels; ++x) {
            uint32_t address = (start + uint32_t(y) * row_bytes + uint32_t(x)) & 0xFFFF;
            dots[2 * x] = dots[2 * x + 1] = adapter.planes[address & 3][address & ~3u];
        }
    }
}

// A vertical count of the adapter: the low 8 bits in `low`, bit 8 (and on
// the VGA bit 9) in the overflow register.
int vertical_count(const EgaVgaCrtcTable &regs, bool vga, R low, uint8_t bit8, uint8_t bit9) {
    uint8_t overflow = regs[int(R::Overflow)];
    int value = regs[int(low)] | ((overflow & bit8) ? 0x100 : 0);
    if (vga && (overflow & bit9))
        value |= 0x200;
    return value;
}

// The colour an attribute controller output shows on the 200-line colour
// display: its primary red, green and blue, with the secondary green signal
// as the intensity (the VGA's BIOS loads its DAC the same way for these
// modes).
uint8_t rgbi_of(uint8_t attribute_out) {
    return uint8_t((attribute_out & 0x07) | ((attribute_out & 0x10) ? 0x08 : 0x00));
}

// The graphics of modes 4, 5 and 6 from the graphics controller's shift
// modes: the interleaved shift takes two bits a pixel from plane 0's byte
// then plane 1's (the even and odd bytes the CPU wrote); without it, each
// pixel is one bit of every plane. The 4-bit value goes through the colour
// plane enable and the palette registers. The CRT controller gives the
// rows: with its mode control bit 0 clear, the row scan's bit 0 takes the
// place of address bit 13 (the CGA's two banks).
void scan_cga_graphics(const EgaVgaState &adapter, IndexedFrame &out) {
    const EgaVgaAttribute &ac = adapter.attribute;
    const uint8_t border = rgbi_of(ac[AttributeRegister::OverscanColour]);
    out.reset(kColourFrame, border);
    if (!(ac.index & attribute_index::kPaletteAddressSource))
        return; // the palette is being loaded: the screen shows the border
    const EgaVgaCrtc &crtc = adapter.crtc;
    const bool interleaved =
        adapter.graphics[GraphicsRegister::GraphicsMode] & graphics_mode::kInterleavedShift;
    const uint8_t crtc_mode = crtc[R::ModeControl];
    const bool byte_mode = crtc_mode & crtc_mode_control::kByteMode;
    const bool bank_from_row = !(crtc_mode & crtc_mode_control::kAddress13FromCounter);
    const uint32_t unit = byte_mode ? 1 : 2; // memory bytes an address counts
    const uint32_t start = uint32_t(crtc[R::StartAddressH] << 8 | crtc[R::StartAddressL]) * unit;
    const uint32_t row_bytes = crtc[R::Offset] * 2u * unit;
    const uint8_t max_scan = crtc[R::MaxScanLine];
    const bool double_scan = adapter.is_vga && (max_scan & kVgaDoubleScan);
    const int lines_per_row = (max_scan & 0x1F) + 1;
    const int scale = adapter.is_vga ? 2 : 1; // the adapter's scan lines a model line
    const uint8_t enable = ac[AttributeRegister::ColourPlaneEnable] & 0x0F;
    uint8_t colour[16];
    for (int v = 0; v < 16; ++v)
        colour[v] = rgbi_of(ac.regs[v & enable]);
    const int bytes_shown = (crtc[R::HorizontalDisplayEnd] + 1) * int(unit);
    using namespace ega_vga_overflow;
    const int display_lines = vertical_count(crtc.regs, adapter.is_vga, R::VerticalDisplayEnd,
                                             kDisplayEnd8, kDisplayEnd9) +
                              1;
    const int lines = std::min(out.active_lines_shown(), display_lines / scale);
    for (int y = 0; y < lines; ++y) {
        int line = y * scale / (double_scan ? 2 : 1);
        int row = line / lines_per_row, ra = line % lines_per_row;
        ActiveLine dots = out.active_line(y);
        for (int b = 0; b < bytes_shown; ++b) {
            uint32_t offset = (start + uint32_t(row) * row_bytes + uint32_t(b)) & 0xFFFF;
            if (bank_from_row)
                offset = (offset & ~0x2000u) | ((ra & 1) ? 0x2000u : 0u);
            if (interleaved) {
                // Odd/even: the CPU's byte n is plane (n & 1)'s byte at n & ~1.
                uint8_t bits = adapter.planes[offset & 1][offset & ~1u];
                for (int k = 0; k < 4; ++k) {
                    uint8_t c = colour[(bits >> (6 - 2 * k)) & 3];
                    dots.put(b * 8 + 2 * k, c);
                    dots.put(b * 8 + 2 * k + 1, c);
                }
            } else {
                for (int k = 0; k < 8; ++k) {
                    int value = 0;
                    for (int p = 0; p < kEgaVgaPlanes; ++p)
                        value |= ((adapter.planes[p][offset] >> (7 - k)) & 1) << p;
                    dots.put(b * 8 + k, colour[value]);
                }
            }
        }
    }
}

// The bytes a CGA would hold in its 32 KB, from the planes: with odd/even
// addressing the even bytes are plane 0's and the odd ones plane 1's;
// without, plane 0 alone (the 1-bit 640x200 mode).
std::vector<uint8_t> cga_compatible_bytes(const EgaVgaState &adapter) {
    std::vector<uint8_t> bytes(0x8000);
    bool odd_even = adapter.graphics[GraphicsRegister::GraphicsMode] & graphics_mode::kOddEven;
    for (uint32_t n = 0; n < bytes.size(); ++n)
        bytes[n] = odd_even ? adapter.planes[n & 1][n & ~1u] : adapter.planes[0][n];
    return bytes;
}

// What a text frame's registers say, in the adapter's own scan lines.
struct TextGeometry {
    int columns = 0;       // characters shown a line
    int lines_per_row = 1; // scan lines a character row (doubled when double-scanning)
    int lines_shown = 0;   // scan lines of display before the frame ends or blanks
    int row_stride = 0;    // characters of memory a character row
    uint16_t start = 0;    // character address of the first cell
    int line_compare = 0;  // the last line from `start`: the lines after it start at address 0
    bool double_scan = false;

    bool operator==(const TextGeometry &) const = default;
};

TextGeometry text_geometry(const EgaVgaCrtcTable &regs, bool vga) {
    using namespace ega_vga_overflow;
    TextGeometry g;
    g.columns = regs[int(R::HorizontalDisplayEnd)] + 1;
    uint8_t max_scan = regs[int(R::MaxScanLine)];
    g.double_scan = vga && (max_scan & kVgaDoubleScan);
    g.lines_per_row = ((max_scan & 0x1F) + 1) * (g.double_scan ? 2 : 1);
    // Display ends after the display end line, or earlier where the frame
    // itself ends (the vertical total).
    int display = vertical_count(regs, vga, R::VerticalDisplayEnd, kDisplayEnd8, kDisplayEnd9) + 1;
    int total = vertical_count(regs, vga, R::VerticalTotal, kVerticalTotal8, kVerticalTotal9) + 1;
    g.lines_shown = std::min(display, total);
    g.row_stride = regs[int(R::Offset)] * 2;
    g.start = uint16_t(regs[int(R::StartAddressH)] << 8 | regs[int(R::StartAddressL)]);
    g.line_compare =
        regs[int(R::LineCompare)] | ((regs[int(R::Overflow)] & kLineCompare8) ? 0x100 : 0);
    if (vga && (max_scan & kVgaLineCompare9))
        g.line_compare |= 0x200;
    return g;
}

// The text of modes 0-3 from the adapter's own CRT controller, in the
// 200-line frame of the colour monitor.
void scan_reprogrammed_text(const EgaVgaState &adapter, const TextGeometry &g, uint64_t frame,
                            IndexedFrame &out) {
    const uint8_t mode_control = adapter.cga.mode_control;
    out.reset(kColourFrame, adapter.cga.colour_select & cga_colour::kColourMask);
    out.signal = cga_signal_facts(mode_control);
    const int scale = adapter.is_vga ? 2 : 1; // the adapter's scan lines a model line
    const int cell_dots = (mode_control & cga_mode::kHighResText) ? 8 : 16;
    const bool blink = mode_control & cga_mode::kBlink;
    const bool text_off = blink_off_phase(frame, kTextBlinkFrames);
    const std::vector<uint8_t> bytes = cga_compatible_bytes(adapter);
    const uint8_t *memory = bytes.data();
    constexpr uint32_t kWindowMask = 0x7FFF; // the 32 KB the CPU sees at B800h
    const uint8_t *font = cga_font_rom();
    const int lines = std::min(out.active_lines_shown(), (g.lines_shown + scale - 1) / scale);
    for (int y = 0; y < lines; ++y) {
        // Past the line compare line the rows start again at address 0
        // (the split screen).
        bool split = y * scale > g.line_compare;
        int line = split ? y * scale - g.line_compare - 1 : y * scale;
        uint16_t start = split ? 0 : g.start;
        int row = line / g.lines_per_row;
        int ra = (line % g.lines_per_row) / (g.double_scan ? 2 : 1);
        // The 8x8 glyph line; rows taller than the cell show blank lines,
        // as the character generator's empty bytes do.
        int glyph_line = adapter.is_vga ? ra / 2 : ra;
        ActiveLine dots = out.active_line(y);
        for (int column = 0; column < g.columns && column * cell_dots < dots.end; ++column) {
            uint32_t cell = uint32_t(start + row * g.row_stride + column);
            uint8_t code = memory[(2 * cell) & kWindowMask];
            uint8_t attr = memory[(2 * cell + 1) & kWindowMask];
            uint8_t fg, bg;
            cga_text_colours(attr, blink, text_off, fg, bg);
            uint8_t bits = glyph_line < kCgaGlyphRows ? font[code * kCgaGlyphRows + glyph_line] : 0;
            for (int k = 0; k < cell_dots; ++k) {
                int bit = cell_dots == 8 ? k : k / 2;
                dots.put(column * cell_dots + k, (bits & (0x80 >> bit)) ? fg : bg);
            }
        }
    }
}

} // namespace

void scan_ega_vga(const EgaVgaState &adapter, uint64_t frame, IndexedFrame &out) {
    if (adapter.mode <= 3) {
        // Text whose registers no longer describe the mode the BIOS set is
        // drawn from the registers.
        TextGeometry now = text_geometry(adapter.crtc.regs, adapter.is_vga);
        if (now != text_geometry(adapter.crtc_at_mode_set, adapter.is_vga)) {
            scan_reprogrammed_text(adapter, now, frame, out);
            return;
        }
    }
    if (adapter.is_vga &&
        (adapter.graphics[GraphicsRegister::GraphicsMode] & graphics_mode::kShift256)) {
        scan_256_colours(adapter, out);
    } else if (adapter.attribute[AttributeRegister::ModeControl] & attribute_mode::kGraphics) {
        scan_cga_graphics(adapter, out);
    } else if (adapter.mode <= 6) {
        const std::vector<uint8_t> bytes = cga_compatible_bytes(adapter);
        const uint8_t *memory = bytes.data();
        scan_cga(adapter.cga, CgaMemoryView{{memory, memory, memory, memory}, false}, frame, out);
    } else if (adapter.mode == 7 && adapter.is_vga) {
        MonoTextCells cells{kVga400Frame, vga_font_rom(), kVgaGlyphRows};
        scan_mono_text(adapter.mono, cga_compatible_bytes(adapter).data(), cells, frame, out);
    } else {
        out.reset(kColourFrame, 0); // a mode the model does not know: a dark screen
    }
}

IndexedFrame scan_ega_vga(const EgaVgaState &adapter, uint64_t frame) {
    IndexedFrame out;
    scan_ega_vga(adapter, frame, out);
    return out;
}

} // namespace sim
