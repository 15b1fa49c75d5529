// The graphics test screens of modes 4, 5 and 6: a stored test card copied
// below the status band, and the register keys until ESC.
#include "screens/graphics_tests.h"

#include "data/pictures.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "platform/video_segments.h"
#include "screens/register_editor.h"

namespace {
const u16 cga_memory_size = 0x4000;
// Four lines of each bank stay free for the status line (scan lines 0-7).
const u16 picture_start = 0x0140;
} // namespace

void copy_image_to_video(const FarData &image, u16 video_offset, u16 count) {
    // An image may be stored without the end of its zero tail: the bytes that
    // are not stored count as zero and are never read.
    u16 stored = far_data_length(image);
    u16 copied = stored < count ? stored : count;
    copy_far_data_to_video(cga_segment, video_offset, image, copied);
    u16 offset = static_cast<u16>(video_offset + copied);
    u16 zeros = static_cast<u16>(count - copied);
    if (zeros & 1)
        poke_byte(cga_segment, offset++, 0);
    fill_video_words(cga_segment, offset, static_cast<u16>(zeros / 2), 0);
}

void load_screen_image(const FarData &image) {
    // Up to the last byte of the adapter's 16 KB; the last 320 image bytes
    // (zero tail) are left out.
    copy_image_to_video(image, picture_start, cga_memory_size - picture_start);
}

namespace {
void run_picture_test(u8 mode, const FarData &image) {
    u8 saved = bios_get_mode();
    bios_set_mode(mode);
    load_screen_image(image);
    show_status_and_edit(show_status_graphics);
    bios_set_mode(saved);
}
} // namespace

void test_320x200_mode(u8 mode) {
    run_picture_test(mode, image_320x200);
}

void test_640x200_mode() {
    run_picture_test(6, image_640x200);
}
