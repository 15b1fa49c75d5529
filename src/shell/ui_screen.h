// Display detection and the set-up of the screen the program's UI is drawn on.
#pragma once

#include "platform/types.h"

enum AdapterKind : u8 { Mono = 0, Cga = 1, Ega = 2, Vga = 3 };

extern u8 cga_ui_palette;      // palette for the CGA UI, 0..2
extern u16 saved_cursor_shape; // MDA cursor shape read at the last set-up

AdapterKind detect_adapter();
u8 select_ui_screen();
u8 init_ui_screen();
