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

const u16 large_glyph_bytes = 8; // four cells of two bytes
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

// The run of text drawn from column on along one line, by a status line's kind.
typedef void (*RunDrawer)(u16 column, u16 row, const char *text, u16 count);

// The status lines' text as last drawn; trusted (status_shown) only while the
// key loop redraws the status of the screen that drew it.
const u16 status_lines = 2;
const u16 status_capacity = 41;
char shown_status[status_lines][status_capacity];
bool status_shown = false;

// Draws a status line's text; while the screen shows its earlier text, only
// the runs of characters that differ from it. The glyphs of the others would
// be drawn over themselves byte for byte.
void show_status_line(u16 line, u16 row, const char *text, RunDrawer draw) {
    char *shown = shown_status[line];
    u16 shown_length = status_shown ? rt_strlen(shown) : 0;
    u16 k = 0;
    while (text[k]) {
        if (k < shown_length && text[k] == shown[k]) {
            ++k;
            continue;
        }
        u16 start = k;
        while (text[k] && !(k < shown_length && text[k] == shown[k]))
            ++k;
        draw(start, row, text + start, static_cast<u16>(k - start));
    }
    for (k = 0; text[k] && k + 1 < status_capacity; ++k)
        shown[k] = text[k];
    shown[k] = 0;
}

// Light grey on black on a 40-column row, the text modes' status.
void put_text_run(u16 column, u16 row, const char *text, u16 count) {
    put_text_cells(cga_segment, static_cast<u16>(2 * 40 * row + 2 * column), text, count, 0x07);
}

void put_large_chars(u16 column, u16 row, const char *text, u16 count, u8 colour) {
    GlyphRun run;
    run.segment = cga_segment;
    run.offset =
        static_cast<u16>(row * bytes_a_160x100_row * large_glyph_rows + column * large_glyph_bytes);
    run.font = ui_font;
    run.text = text;
    run.count = count;
    run.foreground = colour & 0x0F;
    run.background = static_cast<u8>(colour >> 4);
    draw_large_glyphs(run);
}

// Large type in light grey on black, the 160x100 status lines' colour.
void put_large_run(u16 column, u16 row, const char *text, u16 count) {
    put_large_chars(column, row, text, count, 0x07);
}

// The characters of text from column on that stay on its line before the
// wrap at width: at least one.
u16 run_before_wrap(u16 column, const char *text, u16 width) {
    u16 count = 1;
    while (text[count] && column + count < width)
        ++count;
    return count;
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
    while (*text) {
        u16 count = run_before_wrap(column, text, graphics_cells_a_line);
        put_cga_chars(column, row, text, count);
        text += count;
        column = static_cast<u16>(column + count);
        if (column >= graphics_cells_a_line) {
            column = 0;
            ++row;
        }
    }
}

void put_large_glyph(u16 column, u16 row, u8 character, u8 colour) {
    char text = static_cast<char>(character);
    put_large_chars(column, row, &text, 1, colour);
}

void put_large_string(u16 column, u16 row, const char *text, u8 colour) {
    while (*text) {
        u16 count = run_before_wrap(column, text, large_glyphs_a_line);
        put_large_chars(column, row, text, count, colour);
        text += count;
        column = static_cast<u16>(column + count);
        if (column >= large_glyphs_a_line) {
            column = 0;
            ++row;
        }
    }
}

void show_status_text() {
    char text[41];
    rt_format(text, sizeof text, status_format, mode_control_value(), colour_select_value());
    // Width 40 in every text mode: the 28 characters stay on row 0 either way.
    show_status_line(0, 0, text, put_text_run);
}

void show_status_graphics() {
    set_background_colour(0);
    set_foreground_colour(15);
    char text[41];
    rt_format(text, sizeof text, status_format, mode_control_value(), colour_select_value());
    show_status_line(0, 0, text, put_cga_chars);
}

void show_status_160x100() {
    char line[21];
    rt_format(line, sizeof line, "Control reg=%02x", mode_control_value());
    show_status_line(0, 0, line, put_large_run);
    rt_format(line, sizeof line, "Colour reg= %02x", colour_select_value());
    show_status_line(1, 1, line, put_large_run);
}

namespace {
// Each key but ESC flips its bit, if it names one, and redraws the status;
// from the second redraw on only its changes, or from the first when the
// screen's status was drawn just before.
void edit_registers(StatusWriter status_writer, bool status_drawn) {
    for (;;) {
        u8 key = read_raw_key();
        if (key == escape_key)
            return;
        flip_register_bit(key);
        status_shown = status_drawn;
        status_writer();
        status_shown = false;
        status_drawn = true;
    }
}
} // namespace

void register_key_loop(StatusWriter status_writer) {
    edit_registers(status_writer, false);
}

void show_status_and_edit(StatusWriter status_writer) {
    status_writer();
    edit_registers(status_writer, true);
}
