#pragma once

#include "platform/platform.h"

void load_screen_image(const FarData &image);
void test_320x200_mode(u8 mode);
void test_640x200_mode();
