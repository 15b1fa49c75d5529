// tavir: a test program for the IBM Color Graphics Adapter. Probes the
// extended plane hardware, reads the switches, sets the UI screen up and runs
// the main menu until Exit or ESC, then gives the display back as it was.
#include "data/main_menu.h"
#include "platform/bios.h"
#include "screens/extended_mode.h"
#include "shell/dispatch.h"
#include "shell/switches.h"
#include "shell/ui_screen.h"
#include "ui/drawing.h"
#include "ui/menu.h"

namespace {

u16 extended_mode_available = 0;
u8 start_mode = 0;

} // namespace

int main(int argc, char **argv) {
    // Probed once, before the switches: the probe changes no display setting.
    extended_mode_available = detect_extended_mode();
    if (argc > 1 && apply_switches(argc - 1, argv + 1) != 0)
        return 1; // the display has not been touched

    start_mode = init_ui_screen();
    for (;;) {
        u16 choice = static_cast<u16>(run_menu(&main_menu)); // ESC (-1) becomes FFFFh
        if (!dispatch_menu_choice(choice, extended_mode_available))
            break;
    }

    if (ui_on_mda)
        bios_set_cursor_shape(saved_cursor_shape);
    // Without bit 7 (keep video memory), so the prompt comes back on a cleared screen.
    bios_set_mode(static_cast<u8>(start_mode & 0x7F));
    return 0;
}
