// Drawing state and character output on the three kinds of UI screen.
#include "ui/drawing.h"

#include "data/font.h"
#include "platform/platform.h"
#include "platform/video_segments.h"

namespace {

// The 2-bit CGA pixel value of a colour, repeated over the four pixels of a byte.
u8 cga_fill_of(UiColour colour) {
    if (colour == 0)
        return 0x00;
    if (colour == 15 || colour == 29)
        return 0xFF;
    if (colour == 52)
        return 0x55;
    return 0xAA;
}

// The MDA attribute nibble of a colour used as foreground.
u8 mda_foreground_nibble(UiColour colour) {
    if (colour == 15)
        return 0x0F;
    if (colour == 29)
        return 0x07;
    if (colour == 0)
        return 0x00;
    return 0x01; // underlined: how the MDA tells any other colour apart
}

// A run of characters of the UI font on a graphics screen, in the current
// colours, from column, row on.
GlyphRun glyph_run_on(UiScreen screen, u16 column, u16 row, const char *text, u16 count) {
    GlyphRun run;
    run.font = ui_font;
    run.text = text;
    run.count = count;
    if (screen == CgaGraphics) {
        run.segment = cga_segment;
        run.offset =
            cga_pixel_address(static_cast<u16>(8 * column), static_cast<u16>(8 * row)).offset;
        run.foreground = ui_foreground_fill;
        run.background = ui_background_fill;
    } else {
        run.segment = vga_segment;
        run.offset = static_cast<u16>((row * 320 + column) * 8);
        run.foreground = ui_foreground_colour;
        run.background = ui_background_colour;
    }
    return run;
}

// Blanks enough for a whole row of the widest UI screen.
const char blank_row[] =
    "                                                                                ";

} // namespace

// The values set_background_colour(29) and set_foreground_colour(0) produce.
u8 ui_text_attribute = 0x70;
u8 ui_background_fill = 0xFF;
u8 ui_foreground_fill = 0x00;
UiColour ui_foreground_colour = 0;
UiColour ui_background_colour = 29;
u16 ui_cursor_column = 0;
u16 ui_cursor_row = 0;
u8 ui_on_mda = 0;
u8 ui_on_cga = 0;

UiScreen current_ui_screen() {
    if (ui_on_mda)
        return MdaText;
    if (ui_on_cga)
        return CgaGraphics;
    return VgaGraphics;
}

u16 ui_row_width() {
    return current_ui_screen() == MdaText ? 80 : 40;
}

void set_background_colour(UiColour colour) {
    ui_background_colour = colour;
    ui_background_fill = cga_fill_of(colour);
    u8 attribute = ui_text_attribute & 0x0F;
    if (colour == 15 || colour == 29)
        attribute |= 0x70;
    ui_text_attribute = attribute;
}

void set_foreground_colour(UiColour colour) {
    ui_foreground_colour = colour;
    ui_foreground_fill = cga_fill_of(colour);
    ui_text_attribute = static_cast<u8>((ui_text_attribute & 0xF0) | mda_foreground_nibble(colour));
}

FarAddress cga_pixel_address(u16 x, u16 y) {
    FarAddress address;
    address.segment = cga_segment;
    address.offset = static_cast<u16>(x / 4 + (y / 2) * 80 + (y % 2) * 0x2000);
    return address;
}

void put_mda_cell(u16 column, u16 row, u8 character) {
    u16 offset = static_cast<u16>((row * 80 + column) * 2);
    poke_byte(mda_segment, offset, character);
    poke_byte(mda_segment, static_cast<u16>(offset + 1), ui_text_attribute);
}

void put_ui_chars(u16 column, u16 row, const char *text, u16 count) {
    switch (current_ui_screen()) {
    case MdaText:
        put_text_cells(mda_segment, static_cast<u16>((row * 80 + column) * 2), text, count,
                       ui_text_attribute);
        break;
    case CgaGraphics:
        put_cga_chars(column, row, text, count);
        break;
    case VgaGraphics:
        draw_vga_glyphs(glyph_run_on(VgaGraphics, column, row, text, count));
        break;
    }
}

void put_ui_blanks(u16 column, u16 row, u16 count) {
    put_ui_chars(column, row, blank_row, count);
}

void put_cga_chars(u16 column, u16 row, const char *text, u16 count) {
    draw_cga_glyphs(glyph_run_on(CgaGraphics, column, row, text, count));
}

void draw_cga_glyph(u16 column, u16 row, u8 character) {
    char text = static_cast<char>(character);
    put_cga_chars(column, row, &text, 1);
}

void draw_vga_glyph(u16 column, u16 row, u8 character) {
    char text = static_cast<char>(character);
    draw_vga_glyphs(glyph_run_on(VgaGraphics, column, row, &text, 1));
}

void put_ui_char(u16 column, u16 row, u8 character) {
    char text = static_cast<char>(character);
    put_ui_chars(column, row, &text, 1);
}

void put_ui_string(const char *text) {
    u16 width = ui_row_width();
    while (*text) {
        // The characters up to the wrap, as one run; a cursor on row 25 goes
        // to row 0 after one character.
        u16 count = 1;
        if (ui_cursor_row != 25)
            while (text[count] && ui_cursor_column + count != width)
                ++count;
        put_ui_chars(ui_cursor_column, ui_cursor_row, text, count);
        text += count;
        ui_cursor_column = static_cast<u16>(ui_cursor_column + count);
        if (ui_cursor_column == width) {
            ui_cursor_column = 0;
            ++ui_cursor_row;
        }
        if (ui_cursor_row == 25)
            ui_cursor_row = 0;
    }
}

void clear_ui_screen() {
    switch (current_ui_screen()) {
    case MdaText:
        fill_video_words(mda_segment, 0x0000, 2000, make_word(ui_text_attribute, 0x20));
        break;
    case CgaGraphics:
        fill_video_words(cga_segment, 0x0000, 4000,
                         make_word(ui_background_fill, ui_background_fill));
        fill_video_words(cga_segment, 0x2000, 4000,
                         make_word(ui_background_fill, ui_background_fill));
        break;
    case VgaGraphics:
        fill_video_words(vga_segment, 0x0000, 32000,
                         make_word(ui_background_colour, ui_background_colour));
        break;
    }
}
