// The main menu's dispatch table. A test screen gives the display back in the
// mode it found; the UI screen is then set up again here.
#include "shell/dispatch.h"

#include "screens/extended_mode.h"
#include "screens/graphics_tests.h"
#include "screens/test_160x100.h"
#include "screens/text_mode_test.h"
#include "shell/ui_screen.h"
#include "ui/text_viewer.h"

namespace {

// Runs the test screen of a menu choice; false for a choice that has none.
bool run_test_screen(u16 choice, u16 extended_mode_available) {
    switch (choice) {
    case 1:
    case 2:
    case 3:
    case 4: // "Mode 0" to "Mode 3"
        test_text_mode(static_cast<u8>(choice - 1));
        return true;
    case 5:
    case 6: // "Mode 4", "Mode 5"
        test_320x200_mode(static_cast<u8>(choice - 1));
        return true;
    case 7: // "Mode 6", in 16 colours where the plane hardware was found
        if (extended_mode_available)
            test_640x200x16_mode();
        else
            test_640x200_mode();
        return true;
    case 8:
        test_160x100_mode();
        return true;
    default:
        return false;
    }
}

} // namespace

int dispatch_menu_choice(u16 choice, u16 extended_mode_available) {
    if (choice == 0) {
        show_help();
        return 1;
    }
    if (!run_test_screen(choice, extended_mode_available))
        return 0;
    init_ui_screen();
    return 1;
}
