// Drawing state, the UI colours in their three forms, and character output on
// the three kinds of UI screen (MDA text, CGA 320x200, VGA 320x200x256).
#pragma once

#include "platform/types.h"

typedef u8 UiColour;

extern u8 ui_text_attribute;
extern u8 ui_background_fill;
extern u8 ui_foreground_fill;
extern UiColour ui_foreground_colour;
extern UiColour ui_background_colour;
extern u16 ui_cursor_column;
extern u16 ui_cursor_row;

// Which screen the UI is drawn on, chosen at the UI set-up.
extern u8 ui_on_mda; // the MDA in mode 7
extern u8 ui_on_cga; // the CGA in mode 5; neither: VGA mode 13h

struct FarAddress {
    u16 segment;
    u16 offset;
};

// The offset of the CGA scan line below line y, which is at offset: the next
// line of an even one is in the odd bank, that of an odd one in the even bank
// a row of 80 bytes on.
inline u16 next_cga_line(u16 offset, u16 y) {
    return static_cast<u16>((y & 1) ? offset - 0x2000 + 80 : offset + 0x2000);
}

void set_background_colour(UiColour colour);
void set_foreground_colour(UiColour colour);
FarAddress cga_pixel_address(u16 x, u16 y);
void put_mda_cell(u16 column, u16 row, u8 character);
void draw_cga_glyph(u16 column, u16 row, u8 character);
void draw_vga_glyph(u16 column, u16 row, u8 character);
// count characters of text side by side from column on one row, the whole
// row drawn in one block operation: on the CGA's 320x200 layout, and on the
// UI screen.
void put_cga_chars(u16 column, u16 row, const char *text, u16 count);
void put_ui_chars(u16 column, u16 row, const char *text, u16 count);
// count blanks from column on (at most 80).
void put_ui_blanks(u16 column, u16 row, u16 count);
void put_ui_char(u16 column, u16 row, u8 character);
void put_ui_string(const char *text);

// 80 on the MDA, 40 on the graphics UI screens.
u16 ui_row_width();

// The kind of screen the UI is drawn on, from ui_on_mda and ui_on_cga, tested
// in that order.
enum UiScreen : u8 { MdaText, CgaGraphics, VgaGraphics };
UiScreen current_ui_screen();

// Fills the whole UI screen with the background colour.
void clear_ui_screen();
