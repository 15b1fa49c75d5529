#pragma once

#include "platform/platform.h"

// Copies count bytes of image to B800:video_offset onward; bytes beyond the
// image's stored length are written as zero and never read.
void copy_image_to_video(const FarData &image, u16 video_offset, u16 count);

void load_screen_image(const FarData &image);
// The test-card picture in mode 4 or 5, or in mode 6, with its status line,
// until ESC; the display is left in the mode found at the start.
void test_320x200_mode(u8 mode);
void test_640x200_mode();
