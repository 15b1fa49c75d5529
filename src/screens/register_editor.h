// The register copies in the BIOS data area, the bit-flipping keys, the
// status lines of the test screens and their direct video-memory writers.
#pragma once

#include "platform/types.h"

void flip_register_bit(u8 key);
void show_status_text();
void show_status_graphics();
void show_status_160x100();
void put_text_cell(u16 column, u16 row, u16 width, u8 character, u8 attribute);
void put_text_string(u16 column, u16 row, u16 width, const char *text, u8 attribute);
void put_graphics_string(u16 column, u16 row, const char *text);
void put_large_glyph(u16 column, u16 row, u8 character, u8 colour);
void put_large_string(u16 column, u16 row, const char *text, u8 colour);

typedef void (*StatusWriter)();
// Until ESC, each key flips the bit it names, if any, and the status is
// redrawn: in full the first time.
void register_key_loop(StatusWriter status_writer);
// The status drawn, then the keys as above, each redraw drawing only the
// characters that changed.
void show_status_and_edit(StatusWriter status_writer);
