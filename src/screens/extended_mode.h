// The extended 640x200 16-colour plane mode of some CGA compatibles.
#pragma once

#include "platform/types.h"

extern u16 extended_probe_done;
extern u16 extended_mode_absent;
extern u16 mode_before_extended;

u16 detect_extended_mode();
void enter_extended_mode();
void leave_extended_mode();
void set_plane_write_mask(u8 mask);
void wait_vertical_retrace();
// The four planes' pictures and the status line, until ESC; the display is
// left in the mode found before the plane mode.
void test_640x200x16_mode();
