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

// Fills count words from segment:offset with one value, one 16-bit store each.
void fill_words(u16 segment, u16 offset, u16 count, u16 value) {
    for (u16 k = 0; k < count; ++k)
        poke_word(segment, static_cast<u16>(offset + 2 * k), value);
}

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

void draw_cga_glyph(u16 column, u16 row, u8 character) {
    const u8 *glyph = &ui_font[character * 8];
    for (u16 i = 0; i < 8; ++i) {
        FarAddress p =
            cga_pixel_address(static_cast<u16>(8 * column), static_cast<u16>(8 * row + i));
        u8 bit = 0x80;
        u8 mask = 0xC0;
        for (u16 j = 0; j < 8; ++j) {
            u8 fill = (glyph[i] & bit) ? ui_foreground_fill : ui_background_fill;
            u8 value = peek_byte(p.segment, p.offset);
            poke_byte(p.segment, p.offset, static_cast<u8>((value & ~mask) | (mask & fill)));
            bit = static_cast<u8>(bit >> 1);
            mask = static_cast<u8>(mask >> 2);
            if (mask == 0) {
                mask = 0xC0;
                ++p.offset;
            }
        }
    }
}

void draw_vga_glyph(u16 column, u16 row, u8 character) {
    const u8 *glyph = &ui_font[character * 8];
    u16 line_start = static_cast<u16>((row * 320 + column) * 8);
    for (u16 i = 0; i < 8; ++i) {
        for (u16 j = 0; j < 8; ++j) {
            bool set = (glyph[i] >> (7 - j)) & 1;
            poke_byte(vga_segment, static_cast<u16>(line_start + j),
                      set ? ui_foreground_colour : ui_background_colour);
        }
        line_start = static_cast<u16>(line_start + 320);
    }
}

void put_ui_char(u16 column, u16 row, u8 character) {
    switch (current_ui_screen()) {
    case MdaText:
        put_mda_cell(column, row, character);
        break;
    case CgaGraphics:
        draw_cga_glyph(column, row, character);
        break;
    case VgaGraphics:
        draw_vga_glyph(column, row, character);
        break;
    }
}

void put_ui_string(const char *text) {
    u16 width = ui_row_width();
    for (const char *c = text; *c; ++c) {
        put_ui_char(ui_cursor_column, ui_cursor_row, static_cast<u8>(*c));
        ++ui_cursor_column;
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
        fill_words(mda_segment, 0x0000, 2000, make_word(ui_text_attribute, 0x20));
        break;
    case CgaGraphics:
        fill_words(cga_segment, 0x0000, 4000, make_word(ui_background_fill, ui_background_fill));
        fill_words(cga_segment, 0x2000, 4000, make_word(ui_background_fill, ui_background_fill));
        break;
    case VgaGraphics:
        fill_words(vga_segment, 0x0000, 32000,
                   make_word(ui_background_colour, ui_background_colour));
        break;
    }
}
