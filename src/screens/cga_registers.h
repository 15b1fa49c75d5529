// Where the CGA's write-only control registers live, and where the BIOS
// keeps the only record of their values.
#pragma once

#include "platform/types.h"

const u16 bios_data_segment = 0x40;
const u16 mode_control_copy = 0x65;  // 0040:0065, the value last written to 3D8h
const u16 colour_select_copy = 0x66; // 0040:0066, the value last written to 3D9h

const u16 mode_control_port = 0x3D8;
const u16 colour_select_port = 0x3D9;
