#pragma once

#include "platform/types.h"

// The attribute grid in text mode 0 to 3 with its status line, until ESC;
// the display is left in the mode found at the start.
void test_text_mode(u8 mode);
