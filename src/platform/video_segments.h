// Where the display adapters put their memory in the PC's address space.
#pragma once

#include "platform/types.h"

const u16 mda_segment = 0xB000; // MDA text, 4 KB
const u16 cga_segment = 0xB800; // CGA text and graphics, 16 KB
const u16 vga_segment = 0xA000; // VGA mode 13h, 64000 bytes
