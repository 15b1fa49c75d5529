// The text-mode test of modes 0 to 3: all 256 attributes, each shown as its
// own two hex digits in that attribute, under the register status line.
#include "screens/text_mode_test.h"

#include "platform/bios.h"
#include "platform/runtime.h"
#include "screens/register_editor.h"

namespace {

const u16 grid_top_row = 6;
const u16 grid_size = 16;

void draw_attribute_grid(u16 width) {
    for (u16 i = 0; i < grid_size; ++i) {
        for (u16 j = 0; j < grid_size; ++j) {
            u8 value = static_cast<u8>(grid_size * i + j);
            char digits[3];
            rt_format(digits, sizeof digits, "%02x", value);
            put_text_string(static_cast<u16>(2 * j), static_cast<u16>(grid_top_row + i), width,
                            digits, value);
        }
    }
}

} // namespace

void test_text_mode(u8 mode) {
    u8 saved = bios_get_mode();
    bios_set_mode(mode);
    // The grid is drawn once: flipped bits change only how it is shown.
    draw_attribute_grid(mode < 2 ? 40 : 80);
    show_status_text();
    register_key_loop(show_status_text);
    bios_set_mode(saved);
}
