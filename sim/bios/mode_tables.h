// The one home of each BIOS video mode's values: the CRT controller table,
// the mode control and colour select values (and so the BIOS data bytes
// 0040:0065/0066), the columns, page size and cursor shape; and the EGA's
// and VGA's register values. The BIOS mode set and the tests take them from
// here.
#pragma once

#include <cstdint>

#include "sim/cga/state.h"
#include "sim/crtc6845/crtc.h"
#include "sim/ega_vga/state.h"
#include "sim/mda/state.h"

namespace sim {

struct VideoModeEntry {
    uint8_t mode;
    uint8_t mode_control;  // 3D8h / 3B8h, and 0040:0065
    uint8_t colour_select; // 3D9h, and 0040:0066
    const CrtcTable *crtc;
    uint8_t columns;
    uint16_t page_size;
    bool graphics;
    uint16_t cursor_shape; // 0040:0060
};

// Modes 0-6 of a CGA (and of an EGA or VGA BIOS's CGA-compatible set) and
// mode 7 of an MDA; null for any other mode.
const VideoModeEntry *cga_mode_entry(int mode);
const VideoModeEntry &mda_mode_entry();

// The registers as the BIOS leaves them after setting a mode: a CGA's for
// modes 0-6, the MDA's for mode 7.
// The cursor is left as the table has it.
CgaRegisters cga_registers_for_mode(int mode);
MdaRegisters mda_registers_for_mode_7();

// The CRT controller registers 00h-18h an EGA BIOS (its enhanced colour
// display: modes 0-3 in 350 lines, 4-6 in 200) or a VGA BIOS (modes 0-7 and 13h) sets; null for a
// mode the card's BIOS lacks.
const EgaVgaCrtcTable *ega_vga_crtc_table(bool vga, int mode);
// The same modes' miscellaneous output, sequencer, graphics controller and
// attribute controller values.
const EgaVgaModeRegisters *ega_vga_mode_registers(bool vga, int mode);

} // namespace sim
