#include "platform/bios.h"

u8 bios_get_mode() {
    RegisterSet regs = {};
    regs.ax = 0x0F00;
    call_interrupt(0x10, &regs, &regs);
    return low_byte(regs.ax);
}

void bios_set_mode(u8 mode) {
    RegisterSet regs = {};
    regs.ax = make_word(0x00, mode);
    call_interrupt(0x10, &regs, &regs);
}

void bios_select_palette(u8 palette) {
    RegisterSet regs = {};
    regs.ax = 0x0B00;
    regs.bx = make_word(0x01, palette);
    call_interrupt(0x10, &regs, &regs);
}

u16 bios_get_cursor_shape() {
    RegisterSet regs = {};
    regs.ax = 0x0F00; // returns the active page in BH, which AH=03h takes
    call_interrupt(0x10, &regs, &regs);
    regs.ax = make_word(0x03, low_byte(regs.ax));
    call_interrupt(0x10, &regs, &regs);
    return regs.cx;
}

void bios_set_cursor_shape(u16 shape) {
    RegisterSet regs = {};
    regs.ax = 0x0F00; // AL = mode and BH = page stay as this call returns them
    call_interrupt(0x10, &regs, &regs);
    regs.ax = make_word(0x01, low_byte(regs.ax));
    regs.cx = shape;
    call_interrupt(0x10, &regs, &regs);
}
