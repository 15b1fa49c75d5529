// The glyphs a PC draws by rule rather than by hand: the lines of the box
// drawing set (B3h-DAh), the shades (B0h-B2h) and the blocks (DBh-DFh).
#pragma once

#include "rom.h"

// Draws them into `rom`, whose line count places the lines: the single
// horizontal line on line `rows / 2` (on line 7 of the 16-line set, whose
// box lines are those of the 14-line one), the double one on that line and
// two above; the single vertical line on dots 3-4, the double on dots 2-3
// and 5-6, so that both meet the neighbouring cells' lines.
void draw_ruled_glyphs(Rom &rom);
