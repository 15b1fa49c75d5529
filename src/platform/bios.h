// Thin wrappers around the BIOS video services both programs use. Each passes
// one RegisterSet as input and output, so registers it does not set hold what
// the previous call in the same wrapper returned.
#pragma once

#include "platform/platform.h"

u8 bios_get_mode();
void bios_set_mode(u8 mode);
void bios_select_palette(u8 palette);
u16 bios_get_cursor_shape();
void bios_set_cursor_shape(u16 shape);
