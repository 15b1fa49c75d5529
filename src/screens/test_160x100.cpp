// The 160x100 16-colour test: 80x25 colour text with two-scan-line character
// rows, every cell a right-half block showing two pixels.
#include "screens/test_160x100.h"

#include "data/pictures.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "screens/graphics_tests.h"
#include "screens/register_editor.h"

namespace {

const u16 crtc_index_port = 0x3D4;
const u16 crtc_data_port = 0x3D5;

struct CrtcSetting {
    u8 index;
    u8 value;
};

// R1 already holds 50h in mode 3; it is written all the same.
const CrtcSetting crtc_160x100[] = {
    {1, 0x50}, // 80 cells a row
    {4, 0x7F}, // 128 character rows a frame
    {6, 0x64}, // 100 rows shown
    {7, 0x70}, // vertical sync at row 112
    {9, 0x01}, // two scan lines a character row
};

// Cell rows 0 to 15 (2560 bytes) are kept for the large-type status lines;
// the picture runs from there to the end of the 16 KB.
const u16 picture_start = 0x0A00;
const u16 picture_bytes = 0x4000 - picture_start;

const u8 blink_key = '5';

void program_crtc() {
    for (const CrtcSetting &setting : crtc_160x100) {
        port_write(crtc_index_port, setting.index);
        port_write(crtc_data_port, setting.value);
    }
}

} // namespace

void test_160x100_mode() {
    u8 saved = bios_get_mode();
    bios_set_mode(3);
    program_crtc();
    copy_image_to_video(image_160x100, picture_start, picture_bytes);
    // Blink off, as if key 5 were pressed: all 16 colours become backgrounds.
    flip_register_bit(blink_key);
    show_status_and_edit(show_status_160x100);
    bios_set_mode(saved);
}
