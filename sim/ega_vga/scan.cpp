// An EGA or VGA on its colour monitor, drawn from the registers and the
// planes alone. Which road a frame takes is the hardware's own choice: the
// VGA's 256-colour shift (mode 13h: chain-4, each pixel two dots wide), the
// attribute controller's graphics bit (modes 4-6 through the graphics
// controller's shift modes), or text (scan_text). Colours go through the
// attribute controller's palette, then the VGA's DAC as it stands, or on
// the EGA straight to its monitor (colour_output).
//
// Frames: the 200-line modes in the 200 lines of the colour monitor, each
// shown twice; the 350-line text of the EGA's enhanced display and the
// VGA's 400-line text line for line in a 720x480 frame, so that every
// picture keeps its size.
//
// Simplifications: the horizontal timing registers, the pixel panning, the
// cursor skew and the EGA's cursor end quirks are not modelled (the monitor
// is taken to keep its sync and the cursor to end on its end line); the
// vertical ones give the lines shown and the split.
#include "sim/ega_vga/scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "sim/crtc6845/frame_view.h"

namespace sim {

namespace {

using R = EgaVgaCrtcRegister;

constexpr int kMode13hPixels = 320;
constexpr int kMode13hLines = 200;

// A vertical count of the adapter: the low 8 bits in `low`, bit 8 (and on
// the VGA bit 9) in the overflow register.
int vertical_count(const EgaVgaCrtcTable &regs, bool vga, R low, uint8_t bit8, uint8_t bit9) {
    uint8_t overflow = regs[int(R::Overflow)];
    int value = regs[int(low)] | ((overflow & bit8) ? 0x100 : 0);
    if (vga && (overflow & bit9))
        value |= 0x200;
    return value;
}

// The colour an attribute controller output shows on the EGA's 200-line
// display: its primary red, green and blue, with the secondary green signal
// as the intensity (the VGA's BIOS loads its DAC to show the same).
uint8_t rgbi_of(uint8_t attribute_out) {
    return uint8_t((attribute_out & 0x07) | ((attribute_out & 0x10) ? 0x08 : 0x00));
}

// The colour index an attribute controller output gives the frame: on the
// VGA the DAC entry it selects (bits 4-5 from the colour select register
// when the mode control asks, bits 6-7 from it always), on the EGA the
// 6-bit output itself for the enhanced display's 64 colours, or its RGBI
// meaning on the 200-line display.
struct ColourOutput {
    PaletteKind palette;
    uint8_t colour_select;
    bool select_54;

    uint8_t operator()(uint8_t attribute_out) const {
        switch (palette) {
        case PaletteKind::Dac: {
            uint8_t index = uint8_t((attribute_out & 0x3F) | (colour_select & 0x0C) << 4);
            if (select_54)
                index = uint8_t((index & 0xCF) | (colour_select & 0x03) << 4);
            return index;
        }
        case PaletteKind::Ega64:
            return attribute_out & 0x3F;
        default:
            return rgbi_of(attribute_out);
        }
    }
};

// The frame's palette: the VGA's DAC; on the EGA, the enhanced colour
// display reads the 6-bit colours in its 350-line mode, which a negative
// vertical sync (miscellaneous output bit 7) selects, and RGBI otherwise.
ColourOutput colour_output(const EgaVgaState &adapter) {
    const EgaVgaAttribute &ac = adapter.attribute;
    PaletteKind palette = adapter.is_vga ? PaletteKind::Dac
                          : (adapter.misc_output & misc_output::kNegativeVerticalSync)
                              ? PaletteKind::Ega64
                              : PaletteKind::Rgbi;
    return {palette, ac[AttributeRegister::ColourSelect],
            (ac[AttributeRegister::ModeControl] & attribute_mode::kColourSelect54) != 0};
}

// The colours of the sixteen pixel values: each value's planes first masked
// by the colour plane enable register, then the attribute controller's
// palette entry through `colour`.
std::array<uint8_t, 16> shown_palette(const EgaVgaAttribute &ac, const ColourOutput &colour) {
    const uint8_t enable = ac[AttributeRegister::ColourPlaneEnable] & 0x0F;
    std::array<uint8_t, 16> palette{};
    for (int v = 0; v < 16; ++v)
        palette[size_t(v)] = colour(ac.regs[v & enable]);
    return palette;
}

void reset_frame(const EgaVgaState &adapter, const FrameLayout &layout, PaletteKind palette,
                 uint8_t border, IndexedFrame &out) {
    FrameLayout l = layout;
    l.palette = palette;
    out.reset(l, border);
    if (palette == PaletteKind::Dac)
        out.dac = adapter.dac.colours;
}

// The 256-colour shift (mode 13h): each pixel one byte, fetched through
// chain-4 (the byte at address n lives in plane n & 3), the rows `Offset`
// double words apart from the start address. Each pixel is two dots wide
// and the 400 lines are shown in the 200 of the model.
void scan_256_colours(const EgaVgaState &adapter, IndexedFrame &out) {
    const ColourOutput colour = colour_output(adapter);
    reset_frame(adapter, kColourFrame, colour.palette,
                colour(adapter.attribute[AttributeRegister::OverscanColour]), out);
    const EgaVgaCrtc &crtc = adapter.crtc;
    const uint32_t start = uint32_t(crtc[R::StartAddressH] << 8 | crtc[R::StartAddressL]) * 4;
    const uint32_t row_bytes = crtc[R::Offset] * 8u;
    // (The planes in locals: the byte stores could alias the adapter.)
    const uint8_t *const planes[4] = {adapter.planes[0].data(), adapter.planes[1].data(),
                                      adapter.planes[2].data(), adapter.planes[3].data()};
    for (int y = 0; y < kMode13hLines; ++y) {
        uint8_t *const dots = out.active_line(y).dots;
        const uint32_t first = start + uint32_t(y) * row_bytes;
        auto put_pixel = [&](int x) {
            const uint32_t address = (first + uint32_t(x)) & 0xFFFF;
            const uint16_t two = uint16_t(planes[address & 3][address & ~3u] * 0x0101);
            std::memcpy(dots + 2 * size_t(x), &two, 2);
        };
        const int lead = int((4 - (first & 3)) & 3); // pixels before plane 0's
        int x = 0;
        for (; x < lead; ++x)
            put_pixel(x);
        // Four pixels from the four planes at one offset: eight dots, one store.
        for (; x + 4 <= kMode13hPixels; x += 4) {
            const uint32_t at = (first + uint32_t(x)) & 0xFFFF;
            const uint64_t eight = (uint64_t(planes[0][at]) | uint64_t(planes[1][at]) << 16 |
                                    uint64_t(planes[2][at]) << 32 | uint64_t(planes[3][at]) << 48) *
                                   0x0101;
            std::memcpy(dots + 2 * x, &eight, 8);
        }
        for (; x < kMode13hPixels; ++x)
            put_pixel(x);
    }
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
    const ColourOutput colour = colour_output(adapter);
    reset_frame(adapter, kColourFrame, colour.palette,
                colour(ac[AttributeRegister::OverscanColour]), out);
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
    const std::array<uint8_t, 16> palette = shown_palette(ac, colour);
    const int bytes_shown = (crtc[R::HorizontalDisplayEnd] + 1) * int(unit);
    using namespace ega_vga_overflow;
    const int display_lines = vertical_count(crtc.regs, adapter.is_vga, R::VerticalDisplayEnd,
                                             kDisplayEnd8, kDisplayEnd9) +
                              1;
    const int lines = std::min(out.active_lines_shown(), display_lines / scale);
    // The eight dots of each byte: in the interleaved shift four pixels of
    // two bits, each two dots wide.
    constexpr uint64_t kEachDot = 0x0101010101010101ull;
    std::array<uint64_t, 256> pixel_pairs{};
    if (interleaved)
        for (int bits = 0; bits < 256; ++bits)
            for (int k = 0; k < 4; ++k)
                pixel_pairs[size_t(bits)] |= uint64_t(palette[(bits >> (6 - 2 * k)) & 3]) * 0x0101
                                             << (16 * k);
    const uint64_t *const of = dot_masks().of;
    // (In locals: the byte stores could alias the adapter.)
    const uint8_t *const planes[4] = {adapter.planes[0].data(), adapter.planes[1].data(),
                                      adapter.planes[2].data(), adapter.planes[3].data()};
    for (int y = 0; y < lines; ++y) {
        int line = y * scale / (double_scan ? 2 : 1);
        int row = line / lines_per_row, ra = line % lines_per_row;
        ActiveLine dots = out.active_line(y);
        for (int b = 0; b < bytes_shown && b * 8 < dots.end; ++b) {
            uint32_t offset = (start + uint32_t(row) * row_bytes + uint32_t(b)) & 0xFFFF;
            if (bank_from_row)
                offset = (offset & ~0x2000u) | ((ra & 1) ? 0x2000u : 0u);
            uint64_t eight = 0;
            if (interleaved) {
                // Odd/even: the CPU's byte n is plane (n & 1)'s byte at n & ~1.
                eight = pixel_pairs[planes[offset & 1][offset & ~1u]];
            } else {
                // Each pixel one bit of every plane, dot by dot through the palette.
                uint64_t values = 0;
                for (int p = 0; p < kEgaVgaPlanes; ++p)
                    values |= of[planes[p][offset]] & (kEachDot << p);
                for (int k = 0; k < 8; ++k)
                    eight |= uint64_t(palette[(values >> (8 * k)) & 0x0F]) << (8 * k);
            }
            if (b * 8 + 8 <= dots.end) {
                std::memcpy(dots.dots + b * 8, &eight, 8);
                continue;
            }
            for (int k = 0; b * 8 + k < dots.end; ++k) // cut at the tube's edge
                dots.dots[b * 8 + k] = uint8_t(eight >> (8 * k));
        }
    }
}

// What a text frame's registers say, in the adapter's own scan lines.
struct TextGeometry {
    int columns = 0;    // characters shown a line
    int cell_lines = 1; // scan lines a character row
    bool double_scan = false;
    int lines_shown = 0;    // scan lines of display before the frame ends
    int row_stride = 0;     // character addresses a character row
    uint16_t start = 0;     // character address of the first cell
    int preset_row = 0;     // the first row's first scan line
    int line_compare = 0;   // the last line from `start`: the lines after it start at address 0
    int cell_dots = 8;      // 8 or 9
    bool wide_dots = false; // the halved dot clock: each dot shown twice
};

TextGeometry text_geometry(const EgaVgaState &adapter) {
    using namespace ega_vga_overflow;
    const EgaVgaCrtcTable &regs = adapter.crtc.regs;
    const bool vga = adapter.is_vga;
    TextGeometry g;
    g.columns = regs[int(R::HorizontalDisplayEnd)] + 1;
    uint8_t max_scan = regs[int(R::MaxScanLine)];
    g.double_scan = vga && (max_scan & kVgaDoubleScan);
    g.cell_lines = (max_scan & 0x1F) + 1;
    // Display ends after the display end line, or earlier where the frame
    // itself ends (the vertical total).
    int display = vertical_count(regs, vga, R::VerticalDisplayEnd, kDisplayEnd8, kDisplayEnd9) + 1;
    int total = vertical_count(regs, vga, R::VerticalTotal, kVerticalTotal8, kVerticalTotal9) + 1;
    g.lines_shown = std::min(display, total);
    g.row_stride = regs[int(R::Offset)] * 2;
    g.start = uint16_t(regs[int(R::StartAddressH)] << 8 | regs[int(R::StartAddressL)]);
    g.preset_row = regs[int(R::PresetRowScan)] & 0x1F;
    g.line_compare =
        regs[int(R::LineCompare)] | ((regs[int(R::Overflow)] & kLineCompare8) ? 0x100 : 0);
    if (vga && (max_scan & kVgaLineCompare9))
        g.line_compare |= 0x200;
    uint8_t clocking = adapter.sequencer[SequencerRegister::ClockingMode];
    g.cell_dots = (clocking & sequencer_clocking::kEightDotCharacters) ? 8 : 9;
    g.wide_dots = clocking & sequencer_clocking::kHalfDotClock;
    return g;
}

// The frame of a text mode: on the VGA, and on the EGA's enhanced display
// in its 350-line mode, 720 dots by 480 lines, the active area centred as
// the monitor shows the mode sets' pictures (a 640-dot line 40 dots in);
// on the EGA's 200-line display the colour monitor's frame.
FrameLayout text_frame(const EgaVgaState &adapter, const TextGeometry &g) {
    if (!adapter.is_vga && !(adapter.misc_output & misc_output::kNegativeVerticalSync))
        return kColourFrame;
    int dots = g.columns * g.cell_dots * (g.wide_dots ? 2 : 1);
    int standard_lines = adapter.is_vga ? 400 : 350;
    return {720, 480, dots >= 720 ? 0 : 40, (480 - standard_lines) / 2, 1, PaletteKind::Rgbi};
}

// Where character map `map` (0-3, and 4-7 on the VGA) starts in plane 2:
// the EGA's four 16 KB apart, the VGA's in between them.
uint32_t font_offset(bool vga, int map) {
    if (!vga)
        return uint32_t(map & 3) * 0x4000;
    return uint32_t((map & 3) * 2 + (map >> 2)) * 0x2000;
}

// The character map select register: map A for attribute bit 3 set, map
// B for it clear (bits 0-1 B, 2-3 A; on the VGA bit 4 B's bit 2, bit 5
// A's).
struct CharacterMaps {
    uint32_t a, b;
};
CharacterMaps character_maps(const EgaVgaState &adapter) {
    uint8_t select = adapter.sequencer[SequencerRegister::CharacterMapSelect];
    int b = select & 3, a = (select >> 2) & 3;
    if (adapter.is_vga) {
        b |= (select >> 2) & 4;
        a |= (select >> 3) & 4;
    }
    return {font_offset(adapter.is_vga, a), font_offset(adapter.is_vga, b)};
}

constexpr int kGlyphBytes = 32; // each character's slot in plane 2

// What a text cell shows on every line of its row: the colours, where its
// glyph starts in plane 2, and what overrides the glyph's dots.
struct CellLook {
    uint32_t glyph = 0; // plane 2 offset of the glyph's line 0
    uint8_t fg = 0, bg = 0;
    bool line_graphics = false; // the ninth dot repeats the eighth
    bool underlined = false;    // the underline attribute
    bool hidden = false;        // blinking, in the off phase
    bool cursor = false;        // the cursor's cell
};

// The text attributes in effect for a frame: the attribute controller's
// mode and palette, the cursor and underline, the character maps.
struct TextLook {
    bool blink, line_graphics, text_off;
    std::array<uint8_t, 16> palette;
    uint16_t cursor;
    bool cursor_shown;
    int cursor_start, cursor_end, underline;
    CharacterMaps maps;
};

TextLook text_look(const EgaVgaState &adapter, const ColourOutput &colour, uint64_t frame) {
    const EgaVgaAttribute &ac = adapter.attribute;
    const EgaVgaCrtc &crtc = adapter.crtc;
    const uint8_t mode = ac[AttributeRegister::ModeControl];
    TextLook t{};
    t.blink = mode & attribute_mode::kBlink;
    t.line_graphics = mode & attribute_mode::kLineGraphics;
    t.text_off = blink_off_phase(frame, kTextBlinkFrames);
    t.palette = shown_palette(ac, colour);
    t.cursor = uint16_t(crtc[R::CursorLocationH] << 8 | crtc[R::CursorLocationL]);
    t.cursor_shown =
        !(crtc[R::CursorStart] & kEgaVgaCursorOff) && !blink_off_phase(frame, kCursorBlinkFrames);
    t.cursor_start = crtc[R::CursorStart] & 0x1F;
    t.cursor_end = crtc[R::CursorEnd] & 0x1F;
    t.underline = crtc[R::UnderlineLocation] & 0x1F;
    t.maps = character_maps(adapter);
    return t;
}

// A character row's cells from planes 0 and 1: codes and attributes at the
// even offsets the CRT controller's word addresses give (the CPU's odd/even
// bytes).
void look_at_row(const EgaVgaState &adapter, const TextLook &t, uint16_t first_cell, int columns,
                 CellLook *cells) {
    const auto &codes = adapter.planes[0], &attributes = adapter.planes[1];
    for (int column = 0; column < columns; ++column) {
        uint16_t cell = uint16_t(first_cell + column);
        uint32_t offset = uint32_t(cell) * 2 & 0xFFFF;
        uint8_t code = codes[offset], attr = attributes[offset];
        CellLook &c = cells[column];
        c.fg = t.palette[attr & 0x0F];
        c.bg = t.palette[t.blink ? (attr >> 4) & 0x07 : attr >> 4];
        c.glyph = ((attr & 0x08) ? t.maps.a : t.maps.b) + uint32_t(code) * kGlyphBytes;
        c.line_graphics = t.line_graphics && code >= 0xC0 && code <= 0xDF;
        c.underlined = (attr & 0x77) == 0x01;
        c.hidden = t.blink && (attr & 0x80) && t.text_off;
        c.cursor = cell == t.cursor;
    }
}

// Text: glyphs from plane 2 through the character map select, the cursor
// and underline from the CRT controller, the attribute controller's blink
// or background intensity, line graphics for the ninth dot and palette,
// and the colour as `colour_output` says. The underline is the
// attribute 01h-style one (foreground 1, background 0, either intensity) on
// the underline location's line, as both cards draw it in every text mode
// (the colour modes set the location past the cell).
void scan_text(const EgaVgaState &adapter, uint64_t frame, IndexedFrame &out) {
    const TextGeometry g = text_geometry(adapter);
    const EgaVgaAttribute &ac = adapter.attribute;
    const ColourOutput colour = colour_output(adapter);
    reset_frame(adapter, text_frame(adapter, g), colour.palette,
                colour(ac[AttributeRegister::OverscanColour]), out);
    if (!(ac.index & attribute_index::kPaletteAddressSource))
        return; // the palette is being loaded: the screen shows the border
    const TextLook t = text_look(adapter, colour, frame);
    const auto &glyphs = adapter.planes[2];
    const int dot_width = g.wide_dots ? 2 : 1;
    const int cell_width = g.cell_dots * dot_width;
    const DotMasks &masks = dot_masks();
    CellLook cells[256];
    int looked_row = -1; // the first cell of the row in `cells`, or -1
    const int lines = std::min(out.active_lines_shown(), g.lines_shown);
    for (int y = 0; y < lines; ++y) {
        // Past the line compare line the rows start again at address 0
        // (the split screen), without the preset row scan.
        bool split = y > g.line_compare;
        int line = split ? y - g.line_compare - 1 : y + g.preset_row;
        int row_line = line / (g.double_scan ? 2 : 1);
        int row = row_line / g.cell_lines, ra = row_line % g.cell_lines;
        uint16_t first_cell = uint16_t((split ? 0 : g.start) + row * g.row_stride);
        if (first_cell != looked_row) {
            look_at_row(adapter, t, first_cell, g.columns, cells);
            looked_row = first_cell;
        }
        bool cursor_line = t.cursor_shown && ra >= t.cursor_start && ra <= t.cursor_end;
        bool underline_line = ra == t.underline;
        ActiveLine dots = out.active_line(y);
        for (int column = 0; column < g.columns; ++column) {
            int x0 = column * cell_width;
            if (x0 >= dots.end)
                break;
            const CellLook &c = cells[column];
            // The ninth dot in bit 0, from bit 1 for the line graphics codes.
            uint16_t bits = uint16_t(glyphs[(c.glyph + uint32_t(ra)) & 0xFFFF] << 1);
            if (c.line_graphics)
                bits |= (bits >> 1) & 1;
            if (underline_line && c.underlined)
                bits = 0x1FF;
            if (c.hidden)
                bits = 0;
            if (cursor_line && c.cursor)
                bits = 0x1FF;
            if (dot_width == 1 && x0 + g.cell_dots <= dots.end) {
                // Eight dots in one store, then the ninth.
                uint64_t eight = eight_dots(masks.of[bits >> 1], c.fg, c.bg);
                std::memcpy(dots.dots + x0, &eight, 8);
                if (g.cell_dots == 9)
                    dots.dots[x0 + 8] = (bits & 1) ? c.fg : c.bg;
                continue;
            }
            for (int k = 0; k < g.cell_dots; ++k) {
                uint8_t dot = (bits & (0x100 >> k)) ? c.fg : c.bg;
                for (int d = 0; d < dot_width; ++d)
                    dots.put(x0 + k * dot_width + d, dot);
            }
        }
    }
}

} // namespace

void scan_ega_vga(const EgaVgaState &adapter, uint64_t frame, IndexedFrame &out) {
    if (adapter.is_vga &&
        (adapter.graphics[GraphicsRegister::GraphicsMode] & graphics_mode::kShift256))
        scan_256_colours(adapter, out);
    else if (adapter.attribute[AttributeRegister::ModeControl] & attribute_mode::kGraphics)
        scan_cga_graphics(adapter, out);
    else
        scan_text(adapter, frame, out);
}

IndexedFrame scan_ega_vga(const EgaVgaState &adapter, uint64_t frame) {
    IndexedFrame out;
    scan_ega_vga(adapter, frame, out);
    return out;
}

} // namespace sim
