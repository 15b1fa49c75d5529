// What the DOS back end's modules share among themselves; program code never
// includes this file.
#pragma once

#include "platform/types.h"

// The program's PSP segment, set by dos_start before anything else runs.
extern u16 dos_psp_segment;

// Ends the program through INT 21h AH=4Ch (start.asm).
[[noreturn]] void dos_exit(u8 code);
