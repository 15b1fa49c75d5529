#include "support/program_state.h"

#include "data/main_menu.h"
#include "screens/extended_mode.h"
#include "shell/ui_screen.h"
#include "ui/drawing.h"

namespace testing_support {

void reset_program_state() {
    ui_on_mda = 0;
    ui_on_cga = 0;
    cga_ui_palette = 1;
    saved_cursor_shape = 0;
    set_background_colour(29);
    set_foreground_colour(0);
    ui_cursor_column = 0;
    ui_cursor_row = 0;
    main_menu.selected = 0;
    extended_probe_done = 0;
    extended_mode_absent = 0;
    mode_before_extended = 0;
}

} // namespace testing_support
