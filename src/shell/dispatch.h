// What the main menu's choices do.
#pragma once

#include "platform/types.h"

// Runs the test screen or help pages of a main-menu result; returns 0 when the
// result ends the program (Exit, or ESC taken as FFFFh), else 1.
int dispatch_menu_choice(u16 choice, u16 extended_mode_available);
