// The white-on-black text bar with its slanted four-stripe colour mark.
#include "ui/title_bar.h"

#include "platform/platform.h"
#include "platform/video_segments.h"
#include "ui/drawing.h"

const char *title_text = "CGA test utility";

namespace {

const u16 mark_lines = 8;
const u16 mark_pixels = 32;

// Stripes of red, yellow, green and cyan, each line one pixel further left.
void draw_vga_colour_mark(u16 column, u16 row) {
    static const u8 stripe_colours[4] = {40, 44, 48, 52};
    u16 p = static_cast<u16>((row * 320 + column) * 8);
    for (u16 i = 0; i < mark_lines; ++i) {
        for (u16 j = 0; j < mark_pixels; ++j)
            poke_byte(vga_segment, static_cast<u16>(p + j), stripe_colours[j / 8]);
        p = static_cast<u16>(p + 319);
    }
}

// Stripes of pixel values 2, 1, 2, 1. Line i starts at pixel 8 x column + 3 - i,
// which is not byte-aligned: each line covers parts of ten bytes from the one
// left of the cell on, each changed once under the mask of its pixels.
const u16 mark_line_bytes = 10;

struct MarkByte {
    u8 mask; // the mark's pixels in this byte
    u8 dots; // and their values
};

struct CgaMark {
    MarkByte lines[mark_lines][mark_line_bytes];
};

constexpr CgaMark make_cga_mark() {
    CgaMark mark{};
    for (u16 i = 0; i < mark_lines; ++i) {
        for (u16 j = 0; j < mark_pixels; ++j) {
            u16 pixel = static_cast<u16>(4 + 3 - i + j); // from the byte left of the cell
            MarkByte &byte = mark.lines[i][pixel / 4];
            u8 mask = static_cast<u8>(0xC0 >> (2 * (pixel % 4)));
            byte.mask = static_cast<u8>(byte.mask | mask);
            byte.dots = static_cast<u8>(byte.dots | (mask & ((j & 8) ? 0x55 : 0xAA)));
        }
    }
    return mark;
}

constexpr CgaMark cga_mark = make_cga_mark();

void draw_cga_colour_mark(u16 column, u16 row) {
    FarAddress p = cga_pixel_address(static_cast<u16>(8 * column), static_cast<u16>(8 * row));
    for (u16 i = 0; i < mark_lines; ++i) {
        u16 offset = static_cast<u16>(p.offset - 1);
        for (u16 k = 0; k < mark_line_bytes; ++k, ++offset) {
            const MarkByte &byte = cga_mark.lines[i][k];
            if (byte.mask)
                poke_byte(p.segment, offset,
                          static_cast<u8>((peek_byte(p.segment, offset) & ~byte.mask) | byte.dots));
        }
        p.offset = next_cga_line(p.offset, i);
    }
}

void draw_mda_colour_mark(u16 column, u16 row) {
    for (u16 k = 0; k < 4; ++k)
        put_mda_cell(static_cast<u16>(column + k), row, 0x2F);
}

} // namespace

void draw_colour_mark(u16 column, u16 row) {
    switch (current_ui_screen()) {
    case MdaText:
        draw_mda_colour_mark(column, row);
        break;
    case CgaGraphics:
        draw_cga_colour_mark(column, row);
        break;
    case VgaGraphics:
        draw_vga_colour_mark(column, row);
        break;
    }
}

void draw_text_bar(u16 column, u16 row, u16 width, const char *text) {
    set_background_colour(0);
    set_foreground_colour(15);
    put_ui_blanks(column, row, width);
    ui_cursor_column = column;
    ui_cursor_row = row;
    put_ui_string(text);
    draw_colour_mark(static_cast<u16>(column + width - 5), row);
}

void draw_title_bar(const char *text) {
    draw_text_bar(0, 22, ui_row_width(), text);
}
