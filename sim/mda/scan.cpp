// The MDA on its monochrome monitor: 9-dot characters from the character
// generator, each attribute byte decoded to one of three levels (off, normal,
// bright), underline and blink.
//
// Attribute decoding: foreground 0 with background 7 is reverse video (black
// on normal); any other foreground 0 is invisible; every other attribute is
// its foreground on black (the MDA shows no other backgrounds). Bit 3 makes
// the foreground bright; bit 7 blinks while mode control bit 5 is set and is
// otherwise ignored. The adapter makes the 9th dot: a copy of the 8th for
// the line-drawing codes C0h-DFh so their lines join, background for every
// other code. The underline is the last line of the glyph (line 13 of
// the MDA's 14).
#include "sim/mda/scan.h"

#include <algorithm>
#include <cstring>

#include "sim/crtc6845/frame_view.h"
#include "sim/video/character_rom.h"

namespace sim {

namespace {

constexpr int kCellDots = 9;

struct CellLook {
    uint8_t fg = kMonoOff, bg = kMonoOff;
    bool underline = false;
};

CellLook decode_attribute(uint8_t attr, bool blink_enabled, bool blink_off_phase) {
    CellLook look;
    int fg = attr & 0x07;
    int bg = (attr >> 4) & 0x07;
    if (fg == 0) {
        if (bg != 7)
            return look;       // invisible
        look.bg = kMonoNormal; // reverse video
    } else {
        look.fg = (attr & 0x08) ? kMonoBright : kMonoNormal;
        look.underline = fg == 1;
    }
    if (blink_enabled && (attr & 0x80) && blink_off_phase) {
        look.fg = look.bg;
        look.underline = false;
    }
    return look;
}

} // namespace

MonoTextCells mda_cells() {
    return {kMdaFrame, mda_font_rom(), kMdaGlyphRows};
}

namespace {

// What the cells of one character row show on every scan line of the row,
// decoded once a row: the levels (also as eight-dot words), the glyph, and
// which cells light their 9th dot from the 8th (line-drawing codes) and which
// are underlined. Kept as arrays so the line loop runs without branches.
struct RowCells {
    const uint8_t *glyph[256];
    uint64_t bg8[256], change8[256]; // the background, and what the foreground flips

    uint8_t fg[256], bg[256];
    uint8_t join_bit[256];  // 1: a line-drawing code, the 9th dot copies the 8th
    uint8_t underline[256]; // FFh: the underline line is lit across the cell
};

constexpr uint64_t kEachDot = 0x0101010101010101ull;

// Nine dots of one cell at x0, cut at the tube's edge.
void put_cell_dots(const ActiveLine &dots, int x0, uint64_t eight, uint8_t ninth) {
    if (x0 + kCellDots <= dots.end) {
        std::memcpy(dots.dots + x0, &eight, 8);
        dots.dots[x0 + 8] = ninth;
        return;
    }
    uint8_t dots9[kCellDots];
    std::memcpy(dots9, &eight, 8);
    dots9[8] = ninth;
    std::copy_n(dots9, std::max(0, dots.end - x0), dots.dots + x0);
}

// The cell under the cursor on one of the cursor's lines: every dot lit, in
// a level that shows on any attribute.
void put_cursor(ActiveLine &dots, int column, uint8_t fg, uint8_t bg) {
    if (fg == bg)
        fg = bg == kMonoOff ? kMonoNormal : kMonoOff;
    put_cell_dots(dots, column * kCellDots, fg * kEachDot, fg);
}

// What one frame's registers say, worked out once: the blink phases, the
// cursor, and how much of each line and of the frame reaches the tube.
struct MonoFrame {
    CrtcFrame crtc;
    bool blink_enabled, text_off, cursor_visible;
    int underline_line; // the glyph's last line
    int end_line;       // lines of the frame with characters on them
    int columns;        // cells a line, the last perhaps cut at the tube's edge
    int whole_columns;  // the cells whose nine dots all reach the tube
};

MonoFrame mono_frame(const MdaRegisters &regs, const MonoTextCells &cells, uint64_t frame) {
    MonoFrame f;
    f.crtc = crtc_frame(regs.crtc);
    f.blink_enabled = (regs.mode_control & mda_mode::kBlink) != 0;
    f.text_off = blink_off_phase(frame, kTextBlinkFrames);
    f.cursor_visible = f.crtc.cursor_enabled && !blink_off_phase(frame, kCursorBlinkFrames);
    f.underline_line = cells.glyph_rows - 1;
    const FrameLayout &layout = cells.layout;
    f.end_line = std::max(0, std::min(f.crtc.active_lines(), layout.height - layout.origin_y));
    int end_dot = layout.width - layout.origin_x;
    f.columns = std::max(0, std::min(f.crtc.chars_per_row, (end_dot + kCellDots - 1) / kCellDots));
    f.whole_columns = std::min(f.columns, end_dot / kCellDots);
    return f;
}

// The cells of character row `row_index` from memory; the cursor's column,
// or -1.
int look_at_row(const MonoFrame &f, const uint8_t *memory, const MonoTextCells &cells,
                int row_index, RowCells &row) {
    int cursor_column = -1;
    for (int column = 0; column < f.columns; ++column) {
        uint16_t ma = f.crtc.address(row_index, column);
        uint16_t offset = static_cast<uint16_t>((ma * 2) & (kMdaMemorySize - 1));
        uint8_t code = memory[offset];
        CellLook look = decode_attribute(memory[offset + 1], f.blink_enabled, f.text_off);
        row.glyph[column] = cells.font + code * cells.glyph_rows;
        row.fg[column] = look.fg;
        row.bg[column] = look.bg;
        row.change8[column] = (look.fg ^ look.bg) * kEachDot;
        row.bg8[column] = look.bg * kEachDot;
        row.join_bit[column] = code >= 0xC0 && code <= 0xDF ? 1 : 0;
        row.underline[column] = look.underline ? 0xFF : 0;
        if (f.cursor_visible && ma == f.crtc.cursor)
            cursor_column = column;
    }
    return cursor_column;
}

// The cells whose nine dots all reach the tube, a cell at a time down its
// glyph's lines: the cell's levels stay in registers, and a line costs one
// glyph byte, one mask and two stores. (Copies in locals: the byte stores
// could alias members.) `first_line` is the row's first line of the frame,
// `row_lines` how many of its lines the frame shows.
void draw_whole_cells(const MonoFrame &f, const RowCells &row, int glyph_rows, int first_line,
                      int row_lines, IndexedFrame &out) {
    const int width = out.width;
    const uint64_t *const mask_of = dot_masks().of;
    const int glyph_lines = std::min(row_lines, glyph_rows);
    uint8_t *const row_top = out.active_line(first_line).dots;
    for (int column = 0; column < f.whole_columns; ++column) {
        const uint8_t *glyph = row.glyph[column];
        const uint64_t bg8 = row.bg8[column], change8 = row.change8[column];
        const uint8_t join = row.join_bit[column];
        uint8_t *cell = row_top + column * kCellDots;
        for (int ra = 0; ra < glyph_lines; ++ra, cell += width) {
            uint8_t bits = glyph[ra];
            uint64_t eight = bg8 ^ (change8 & mask_of[bits]);
            // FFh when the 9th dot is lit (no branch: the codes are random).
            uint8_t lit9 = static_cast<uint8_t>(0 - (bits & join));
            std::memcpy(cell, &eight, 8);
            cell[8] = static_cast<uint8_t>(bg8 ^ (change8 & lit9));
        }
        // The underline, the glyph's last line, lit across all nine dots.
        if (row.underline[column] && f.underline_line < row_lines)
            put_cell_dots(out.active_line(first_line + f.underline_line), column * kCellDots,
                          row.fg[column] * kEachDot, row.fg[column]);
        // Lines past the glyph's (14 and 15 of the MDA's 16) are blank.
        for (int ra = glyph_lines; ra < row_lines; ++ra)
            put_cell_dots(out.active_line(first_line + ra), column * kCellDots, bg8,
                          row.bg[column]);
    }
}

// Line by line, the cell cut at the tube's edge, then the cursor over its
// cell on the cursor's lines.
void draw_edge_and_cursor(const MonoFrame &f, const RowCells &row, int glyph_rows,
                          int cursor_column, int first_line, int row_lines, IndexedFrame &out) {
    const DotMasks &masks = dot_masks();
    for (int ra = 0; ra < row_lines; ++ra) {
        ActiveLine dots = out.active_line(first_line + ra);
        bool past_glyph = ra >= glyph_rows;
        uint8_t underline_now = ra == f.underline_line ? 0xFF : 0;
        for (int column = f.whole_columns; column < f.columns; ++column) {
            uint8_t under = row.underline[column] & underline_now;
            uint8_t bits = static_cast<uint8_t>((past_glyph ? 0 : row.glyph[column][ra]) | under);
            bool lit9 = (bits & (row.join_bit[column] | (under & 1))) != 0;
            put_cell_dots(dots, column * kCellDots,
                          eight_dots(masks.of[bits], row.fg[column], row.bg[column]),
                          lit9 ? row.fg[column] : row.bg[column]);
        }
        if (cursor_column >= 0 && f.crtc.cursor_line(ra))
            put_cursor(dots, cursor_column, row.fg[cursor_column], row.bg[cursor_column]);
    }
}

} // namespace

void scan_mono_text(const MdaRegisters &regs, const uint8_t *memory, const MonoTextCells &cells,
                    uint64_t frame, IndexedFrame &out) {
    if (!(regs.mode_control & mda_mode::kVideoEnable)) {
        out.reset(cells.layout, kMonoOff);
        return; // video disabled: the tube is dark
    }
    const MonoFrame f = mono_frame(regs, cells, frame);
    const FrameLayout &layout = cells.layout;
    // Every line before end_line is drawn up to the last column (or the
    // tube's edge); only the rest is cleared first.
    out.reset_around(layout, kMonoOff,
                     std::min(f.columns * kCellDots, layout.width - layout.origin_x), f.end_line);
    static thread_local RowCells row;
    const int lines_per_row = f.crtc.lines_per_row;
    for (int row_index = 0; row_index * lines_per_row < f.end_line; ++row_index) {
        const int cursor_column = look_at_row(f, memory, cells, row_index, row);
        const int first_line = row_index * lines_per_row;
        const int row_lines = std::min(lines_per_row, f.end_line - first_line);
        draw_whole_cells(f, row, cells.glyph_rows, first_line, row_lines, out);
        draw_edge_and_cursor(f, row, cells.glyph_rows, cursor_column, first_line, row_lines, out);
    }
}

void scan_mda(const MdaState &mda, uint64_t frame, IndexedFrame &out) {
    scan_mono_text(mda, mda.memory.data(), mda_cells(), frame, out);
}

IndexedFrame scan_mda(const MdaState &mda, uint64_t frame) {
    IndexedFrame out;
    scan_mda(mda, frame, out);
    return out;
}

} // namespace sim
