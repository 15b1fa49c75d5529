// The block operations on the simulated PC: every byte through the platform
// layer's own byte access, so the machine sees each store as it would from
// the DOS build's string instructions.
#include "platform/platform.h"

namespace {

const u16 cga_bank_offset = 0x2000;
const u16 cga_line_bytes = 80;

// The four pixels of a byte, two bits each, for four font bits (bit 3 the
// leftmost pixel): a set bit takes the foreground fill, a clear one the
// background fill.
u8 cga_dots(u8 bits, u8 foreground, u8 background) {
    u8 mask = 0;
    for (u16 k = 0; k < 4; ++k)
        if (bits & (1u << k))
            mask = static_cast<u8>(mask | (3u << (2 * k)));
    return static_cast<u8>((foreground & mask) | (background & ~mask));
}

const u8 *glyph_of(const GlyphRun &run, u16 index) {
    return &run.font[8 * static_cast<u8>(run.text[index])];
}

} // namespace

void copy_far_data_to_video(u16 segment, u16 offset, const FarData &data, u16 count) {
    for (u16 k = 0; k < count; ++k)
        poke_byte(segment, static_cast<u16>(offset + k), far_data_byte(data, k));
}

void fill_video_words(u16 segment, u16 offset, u16 count, u16 value) {
    for (u16 k = 0; k < count; ++k)
        poke_word(segment, static_cast<u16>(offset + 2 * k), value);
}

void read_video(u16 segment, u16 offset, u8 *buffer, u16 count) {
    for (u16 k = 0; k < count; ++k)
        buffer[k] = peek_byte(segment, static_cast<u16>(offset + k));
}

void write_video(u16 segment, u16 offset, const u8 *buffer, u16 count) {
    for (u16 k = 0; k < count; ++k)
        poke_byte(segment, static_cast<u16>(offset + k), buffer[k]);
}

void put_text_cells(u16 segment, u16 offset, const char *text, u16 count, u8 attribute) {
    for (u16 k = 0; k < count; ++k)
        poke_word(segment, static_cast<u16>(offset + 2 * k),
                  make_word(attribute, static_cast<u8>(text[k])));
}

void draw_cga_glyphs(const GlyphRun &run) {
    for (u16 n = 0; n < run.count; ++n) {
        const u8 *glyph = glyph_of(run, n);
        u16 start = static_cast<u16>(run.offset + 2 * n);
        for (u16 i = 0; i < 8; ++i) {
            u16 line =
                static_cast<u16>(start + (i / 2) * cga_line_bytes + (i % 2) * cga_bank_offset);
            poke_byte(run.segment, line, cga_dots(glyph[i] >> 4, run.foreground, run.background));
            poke_byte(run.segment, static_cast<u16>(line + 1),
                      cga_dots(glyph[i] & 0x0F, run.foreground, run.background));
        }
    }
}

void draw_vga_glyphs(const GlyphRun &run) {
    for (u16 n = 0; n < run.count; ++n) {
        const u8 *glyph = glyph_of(run, n);
        for (u16 i = 0; i < 8; ++i) {
            u16 line = static_cast<u16>(run.offset + 8 * n + 320 * i);
            for (u16 j = 0; j < 8; ++j)
                poke_byte(run.segment, static_cast<u16>(line + j),
                          ((glyph[i] >> (7 - j)) & 1) ? run.foreground : run.background);
        }
    }
}

void draw_large_glyphs(const GlyphRun &run) {
    for (u16 n = 0; n < run.count; ++n) {
        const u8 *glyph = glyph_of(run, n);
        for (u16 i = 0; i < 8; ++i) {
            u16 cell = static_cast<u16>(run.offset + 8 * n + 160 * i);
            u8 bits = glyph[i];
            for (u16 c = 0; c < 4; ++c) {
                u8 left = (bits & 0x80) ? run.foreground : run.background;
                u8 right = (bits & 0x40) ? run.foreground : run.background;
                poke_byte(run.segment, cell, 0xDE);
                poke_byte(run.segment, static_cast<u16>(cell + 1),
                          static_cast<u8>(left * 16 + right));
                cell = static_cast<u16>(cell + 2);
                bits = static_cast<u8>(bits << 2);
            }
        }
    }
}
