// Display detection and the set-up of the screen the UI is drawn on.
#include "shell/ui_screen.h"

#include "platform/bios.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/title_bar.h"

u8 cga_ui_palette = 1;
u16 saved_cursor_shape = 0;

namespace {

void set_high(u16 &reg, u8 value) {
    reg = make_word(value, low_byte(reg));
}
void set_low(u16 &reg, u8 value) {
    reg = make_word(high_byte(reg), value);
}

} // namespace

// One register record throughout: each call sees what the previous one left
// in the registers it does not set, as the BIOS sequence expects.
AdapterKind detect_adapter() {
    RegisterSet regs = {};
    regs.ax = 0x12FF;
    regs.bx = 0x0006;
    regs.cx = 0x0000;
    regs.dx = 0x0000;
    call_interrupt(0x2F, &regs, &regs);
    // A resident display service that answers here makes the EGA/VGA calls
    // unsafe to issue; the current mode alone decides then.
    bool skip_ega_vga = regs.ax == 0x0000 && regs.cx != 0x0000;
    if (!skip_ega_vga) {
        regs.ax = 0x1200;
        set_low(regs.bx, 0x32);
        call_interrupt(0x10, &regs, &regs);
        if (low_byte(regs.ax) == 0x12)
            return Vga;

        set_high(regs.ax, 0x12); // AL as the addressing call left it
        set_low(regs.bx, 0x10);
        call_interrupt(0x10, &regs, &regs);
        if (low_byte(regs.bx) <= 3) // EGA memory size code; 10h stays without one
            return Ega;
    }
    set_high(regs.ax, 0x0F);
    call_interrupt(0x10, &regs, &regs);
    return low_byte(regs.ax) == 7 ? Mono : Cga;
}

u8 select_ui_screen() {
    u8 found = bios_get_mode();
    AdapterKind kind = detect_adapter();
    if (kind == Mono)
        ui_on_mda = 1;
    else if (kind == Cga || kind == Ega)
        ui_on_cga = 1;

    if (ui_on_mda) {
        bios_set_mode(7);
    } else if (ui_on_cga) {
        bios_set_mode(5);
        bios_select_palette(cga_ui_palette);
    } else {
        bios_set_mode(0x13);
    }
    return found;
}

u8 init_ui_screen() {
    u8 found = select_ui_screen();
    if (ui_on_mda) {
        // Read after the mode set, so it is the shape that mode set left.
        saved_cursor_shape = bios_get_cursor_shape();
        bios_set_cursor_shape(static_cast<u16>(saved_cursor_shape | 0x2000)); // bit 5 of CH: off
    }
    // Both halves of the colour: a test's status line may have left any foreground.
    set_foreground_colour(0);
    set_background_colour(29);
    clear_ui_screen();
    draw_title_bar(title_text);
    return found;
}
