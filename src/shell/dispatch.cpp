// The main menu's dispatch table.
#include "shell/dispatch.h"

#include "tests/extended_mode.h"
#include "tests/graphics_tests.h"
#include "tests/test_160x100.h"
#include "tests/text_mode_test.h"
#include "ui/text_viewer.h"

int dispatch_menu_choice(u16 choice, u16 extended_mode_available) {
    switch (choice) {
    case 0:
        show_help();
        return 1;
    case 1:
    case 2:
    case 3:
    case 4: // "Mode 0" to "Mode 3"
        test_text_mode(static_cast<u8>(choice - 1));
        return 1;
    case 5:
    case 6: // "Mode 4", "Mode 5"
        test_320x200_mode(static_cast<u8>(choice - 1));
        return 1;
    case 7: // "Mode 6", in 16 colours where the plane hardware was found
        if (extended_mode_available)
            test_640x200x16_mode();
        else
            test_640x200_mode();
        return 1;
    case 8:
        test_160x100_mode();
        return 1;
    default:
        return 0;
    }
}
