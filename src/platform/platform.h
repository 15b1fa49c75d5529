// The only way program code reaches the machine: BIOS and DOS interrupts, the
// I/O ports, the interrupt flag, memory by segment and offset, the console and
// the standard error stream. Two back ends implement it: host/ binds it to the
// simulated PC, dos/ to a real PC in real mode.
#pragma once

#include "platform/types.h"

// Registers passed to and returned from a software interrupt. One record may
// serve as both input and output: registers the call does not change keep
// whatever they held before.
struct RegisterSet {
    u16 ax;
    u16 bx;
    u16 cx;
    u16 dx;
    u16 si;
    u16 di;
    u16 carry; // 0 or 1: the carry flag on return
    u16 flags; // the whole flags word on return
};

inline u8 low_byte(u16 value) {
    return static_cast<u8>(value & 0xFF);
}
inline u8 high_byte(u16 value) {
    return static_cast<u8>(value >> 8);
}
inline u16 make_word(u8 high, u8 low) {
    return static_cast<u16>((high << 8) | low);
}

// Issues INT number with the registers of *in and stores the result in *out.
// in and out may be the same record.
void call_interrupt(u8 number, const RegisterSet *in, RegisterSet *out);

u8 port_read(u16 port);
void port_write(u16 port, u8 value);

// CLI and STI.
void disable_interrupts();
void enable_interrupts();

// Memory by real-mode segment and offset (video memory, the BIOS data area).
u8 peek_byte(u16 segment, u16 offset);
void poke_byte(u16 segment, u16 offset, u8 value);
// One 16-bit store, low byte at offset, high byte at offset + 1.
void poke_word(u16 segment, u16 offset, u16 value);

// One byte from the DOS console without echo (INT 21h AH=08h). An extended key
// arrives as 00h and then its scan code; a carriage return is handed on as 0Ah.
u8 read_raw_key();

// Constant data too large for the program's own data segment (the stored
// pictures). On the host it is an ordinary array; on DOS it lives in its own
// paragraphs of the executable.
struct FarData;
u16 far_data_length(const FarData &data);
u8 far_data_byte(const FarData &data, u16 offset);

// Block operations on memory by segment and offset, for the drawing code:
// whole bytes and words at a time (REP MOVSW and REP STOSW on DOS), each byte
// ending as the byte-at-a-time loop would leave it.

// The first count bytes of data to segment:offset.
void copy_far_data_to_video(u16 segment, u16 offset, const FarData &data, u16 count);
// count words of value from segment:offset, each low byte first.
void fill_video_words(u16 segment, u16 offset, u16 count, u16 value);
// count bytes from segment:offset into buffer, and back.
void read_video(u16 segment, u16 offset, u8 *buffer, u16 count);
void write_video(u16 segment, u16 offset, const u8 *buffer, u16 count);

// count text cells from segment:offset: each character of text with the
// attribute after it, as the text modes keep them.
void put_text_cells(u16 segment, u16 offset, const char *text, u16 count, u8 attribute);

// A run of characters of an 8x8 font (8 bytes a glyph, top row first, bit 7
// the leftmost dot) drawn side by side, each glyph row as whole bytes: a set
// font bit takes the foreground, a clear one the background.
struct GlyphRun {
    u16 segment;
    u16 offset; // the first glyph's top left byte
    const u8 *font;
    const char *text;
    u16 count;
    u8 foreground;
    u8 background;
};
// CGA 2-bit pixels: foreground and background are fills (a pixel value four
// times over); a glyph row is two bytes, its rows alternate between the two
// banks (offset on an even scan line), and each glyph two bytes right.
void draw_cga_glyphs(const GlyphRun &run);
// VGA mode 13h: a glyph row is eight bytes of colour, rows 320 bytes apart.
void draw_vga_glyphs(const GlyphRun &run);
// 160x100 large type on 80x25 text memory: a glyph row is four cells (a
// right-half block each, its attribute the colour of the left dot in the high
// nibble and of the right dot in the low one), rows 160 bytes apart, each
// glyph eight bytes right. Foreground and background are colour nibbles.
void draw_large_glyphs(const GlyphRun &run);
