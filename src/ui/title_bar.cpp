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
// which is not byte-aligned: the pixels of each byte are gathered under one
// mask and the byte changed once.
void draw_cga_colour_mark(u16 column, u16 row) {
    static const u8 first_masks[4] = {0x03, 0x0C, 0x30, 0xC0};
    for (u16 i = 0; i < mark_lines; ++i) {
        FarAddress p =
            cga_pixel_address(static_cast<u16>(8 * column), static_cast<u16>(8 * row + i));
        p.offset = static_cast<u16>(p.offset - i / 4);
        u8 mask = first_masks[i % 4];
        u8 covered = 0;
        u8 dots = 0;
        for (u16 j = 0; j < mark_pixels; ++j) {
            u8 pattern = (j & 8) ? 0x55 : 0xAA;
            covered = static_cast<u8>(covered | mask);
            dots = static_cast<u8>(dots | (mask & pattern));
            mask = static_cast<u8>(mask >> 2);
            if (mask == 0 || j + 1 == mark_pixels) {
                u8 value = peek_byte(p.segment, p.offset);
                poke_byte(p.segment, p.offset, static_cast<u8>((value & ~covered) | dots));
                covered = 0;
                dots = 0;
                mask = 0xC0;
                ++p.offset;
            }
        }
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
