// The text-mode test of modes 0 to 3: all 256 attributes, each shown as its
// own two hex digits in that attribute, under the register status line.
#include "screens/text_mode_test.h"

#include "platform/bios.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/video_segments.h"
#include "screens/register_editor.h"

namespace {

const u16 grid_top_row = 6;
const u16 grid_size = 16;

// Each row of the grid as its 32 cells, stored at once.
void draw_attribute_grid(u16 width) {
    for (u16 i = 0; i < grid_size; ++i) {
        u8 cells[4 * grid_size];
        for (u16 j = 0; j < grid_size; ++j) {
            u8 value = static_cast<u8>(grid_size * i + j);
            char digits[2];
            rt_hex_byte(digits, value);
            cells[4 * j] = static_cast<u8>(digits[0]);
            cells[4 * j + 1] = value;
            cells[4 * j + 2] = static_cast<u8>(digits[1]);
            cells[4 * j + 3] = value;
        }
        write_video(cga_segment, static_cast<u16>(2 * width * (grid_top_row + i)), cells,
                    sizeof cells);
    }
}

} // namespace

void test_text_mode(u8 mode) {
    u8 saved = bios_get_mode();
    bios_set_mode(mode);
    // The grid is drawn once: flipped bits change only how it is shown.
    draw_attribute_grid(mode < 2 ? 40 : 80);
    show_status_and_edit(show_status_text);
    bios_set_mode(saved);
}
