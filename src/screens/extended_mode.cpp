// Probe, switch and plane writes of the extended 640x200 16-colour mode that
// some CGA compatibles have. The hardware is known only by the INT 15h answer,
// the availability bit of port 37Ah and the plane write mask at 3DDh.
#include "screens/extended_mode.h"
#include "screens/cga_registers.h"

#include "platform/bios.h"
#include "platform/platform.h"
#include "screens/graphics_tests.h"
#include "screens/register_editor.h"

#include "data/pictures.h"

u16 extended_probe_done = 0;
u16 extended_mode_absent = 0;
u16 mode_before_extended = 0;

namespace {

const u16 status_port = 0x3DA;
const u16 plane_write_mask_port = 0x3DD;
const u16 plane_status_port = 0x37A;

const u8 vertical_retrace_bit = 0x08;
const u8 plane_mode_available_bit = 0x20;
const u8 mode_640x200_bit = 0x10;
const u8 all_colour_bits = 0x0F;

void mark_absent() {
    extended_mode_absent = 1;
    extended_probe_done = 1;
}

} // namespace

u16 detect_extended_mode() {
    RegisterSet regs = {};
    regs.ax = 0x06FF;
    regs.bx = 0x0000;
    call_interrupt(0x15, &regs, &regs);
    if (regs.bx == 0 || regs.carry) {
        mark_absent();
        return 0;
    }

    // The status read right before the availability port is part of the
    // hardware's handshake; nothing may come between the two reads.
    disable_interrupts();
    port_read(status_port);
    u8 availability = port_read(plane_status_port);
    enable_interrupts();

    extended_probe_done = 1;
    if (availability & plane_mode_available_bit)
        return 1;
    extended_mode_absent = 1;
    return 0;
}

void wait_vertical_retrace() {
    if (!extended_probe_done)
        return;
    // Called during a retrace, wait for its end first so the caller always
    // gets the start of one.
    while (port_read(status_port) & vertical_retrace_bit) {
    }
    while (!(port_read(status_port) & vertical_retrace_bit)) {
    }
}

void enter_extended_mode() {
    if (!extended_probe_done)
        return;
    mode_before_extended = bios_get_mode();
    bios_set_mode(6);
    if (extended_mode_absent)
        return;

    wait_vertical_retrace();
    // Both registers change inside one retrace, and their BIOS data copies
    // with them, so nothing sees the registers and copies disagree.
    disable_interrupts();
    u8 mode_control = peek_byte(bios_data_segment, mode_control_copy) | mode_640x200_bit;
    poke_byte(bios_data_segment, mode_control_copy, mode_control);
    port_write(mode_control_port, mode_control);
    port_write(colour_select_port, all_colour_bits);
    poke_byte(bios_data_segment, colour_select_copy, all_colour_bits);
    enable_interrupts();
}

void leave_extended_mode() {
    if (!extended_probe_done)
        return;
    bios_set_mode(low_byte(mode_before_extended));
}

void set_plane_write_mask(u8 mask) {
    if (!extended_probe_done || extended_mode_absent)
        return;
    port_write(plane_write_mask_port, mask & all_colour_bits);
}

void test_640x200x16_mode() {
    enter_extended_mode();

    // Each plane under its own colour bit alone: blue, green, red, intensity.
    set_plane_write_mask(1);
    load_screen_image(plane_image_blue);
    set_plane_write_mask(2);
    load_screen_image(plane_image_green);
    set_plane_write_mask(4);
    load_screen_image(plane_image_red);
    set_plane_write_mask(8);
    load_screen_image(plane_image_intensity);

    // The status line goes to all four planes: white on black.
    set_plane_write_mask(all_colour_bits);
    show_status_and_edit(show_status_graphics);

    leave_extended_mode();
}
