// The program's 8x8 font: 256 glyphs of 8 bytes, top row first, bit 7 the
// leftmost pixel. Generated at build time from font.txt.
#pragma once

#include "platform/types.h"

extern const u8 ui_font[2048];
