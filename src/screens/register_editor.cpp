// The CGA's two write-only registers, their copies in the BIOS data area, the
// keys that flip their bits, and the status lines every test screen shows.
#include "screens/register_editor.h"
#include "screens/cga_registers.h"

#include "data/font.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/video_segments.h"
#include "ui/drawing.h"

namespace {

const u8 escape_key = 0x1B;

const u8 right_half_block = 0xDE;
const u16 large_cells_a_glyph = 4;
const u16 large_glyph_rows = 8;
const u16 bytes_a_160x100_row = 160;
const u16 large_glyphs_a_line = 20;
const u16 graphics_cells_a_line = 40;

const char status_format[] = "Control reg=%02x Colour reg=%02x";

u8 mode_control_value() {
    return peek_byte(bios_data_segment, mode_control_copy);
}
u8 colour_select_value() {
    return peek_byte(bios_data_segment, colour_select_copy);
}

// Changes the copy first, then writes the whole byte as read back from it,
// so copy and register stay equal.
void flip_copy_bit(u16 copy_offset, u16 port, u8 bit) {
    u8 value = peek_byte(bios_data_segment, copy_offset) ^ static_cast<u8>(1u << bit);
    poke_byte(bios_data_segment, copy_offset, value);
    port_write(port, peek_byte(bios_data_segment, copy_offset));
}

// The colour of one large-type pixel: the low nibble of colour where the font
// bit is set, the high nibble where it is clear.
u8 large_pixel_colour(u8 font_bits, u8 bit, u8 colour) {
    return (font_bits & bit) ? (colour & 0x0F) : static_cast<u8>(colour >> 4);
}

} // namespace

void flip_register_bit(u8 key) {
    if (key >= '0' && key <= '7')
        flip_copy_bit(mode_control_copy, mode_control_port, static_cast<u8>(key - '0'));
    if (key >= 'a' && key <= 'h')
        flip_copy_bit(colour_select_copy, colour_select_port, static_cast<u8>(key - 'a'));
}

void put_text_cell(u16 column, u16 row, u16 width, u8 character, u8 attribute) {
    u16 offset = static_cast<u16>(2 * width * row + 2 * column);
    poke_byte(cga_segment, offset, character);
    poke_byte(cga_segment, static_cast<u16>(offset + 1), attribute);
}

void put_text_string(u16 column, u16 row, u16 width, const char *text, u8 attribute) {
    for (; *text; ++text) {
        put_text_cell(column, row, width, static_cast<u8>(*text), attribute);
        if (++column >= width) {
            column = 0;
            ++row;
        }
    }
}

void put_graphics_string(u16 column, u16 row, const char *text) {
    for (; *text; ++text) {
        draw_cga_glyph(column, row, static_cast<u8>(*text));
        if (++column >= graphics_cells_a_line) {
            column = 0;
            ++row;
        }
    }
}

void put_large_glyph(u16 column, u16 row, u8 character, u8 colour) {
    // A glyph is 4 cells of 2 pixels wide and 8 cell rows high.
    u16 offset = static_cast<u16>(row * bytes_a_160x100_row * large_glyph_rows +
                                  column * large_cells_a_glyph * 2);
    for (u16 i = 0; i < large_glyph_rows; ++i) {
        u8 bits = ui_font[8 * character + i];
        u16 cell = offset;
        for (u16 c = 0; c < large_cells_a_glyph; ++c) {
            u8 left = large_pixel_colour(bits, 0x80, colour);
            u8 right = large_pixel_colour(bits, 0x40, colour);
            poke_byte(cga_segment, cell, right_half_block);
            poke_byte(cga_segment, static_cast<u16>(cell + 1), static_cast<u8>(left * 16 + right));
            cell = static_cast<u16>(cell + 2);
            bits = static_cast<u8>(bits << 2);
        }
        offset = static_cast<u16>(offset + bytes_a_160x100_row);
    }
}

void put_large_string(u16 column, u16 row, const char *text, u8 colour) {
    for (; *text; ++text) {
        put_large_glyph(column, row, static_cast<u8>(*text), colour);
        if (++column >= large_glyphs_a_line) {
            column = 0;
            ++row;
        }
    }
}

void show_status_text() {
    char text[41];
    rt_format(text, sizeof text, status_format, mode_control_value(), colour_select_value());
    // Width 40 in every text mode: the 28 characters stay on row 0 either way.
    put_text_string(0, 0, 40, text, 0x07);
}

void show_status_graphics() {
    set_background_colour(0);
    set_foreground_colour(15);
    char text[41];
    rt_format(text, sizeof text, status_format, mode_control_value(), colour_select_value());
    put_graphics_string(0, 0, text);
}

void show_status_160x100() {
    char line[21];
    rt_format(line, sizeof line, "Control reg=%02x", mode_control_value());
    put_large_string(0, 0, line, 0x07);
    rt_format(line, sizeof line, "Colour reg= %02x", colour_select_value());
    put_large_string(0, 1, line, 0x07);
}

void register_key_loop(StatusWriter status_writer) {
    for (;;) {
        u8 key = read_raw_key();
        if (key == escape_key)
            return;
        flip_register_bit(key);
        status_writer();
    }
}
