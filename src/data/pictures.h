// The stored test-card pictures, generated at build time. Each is far data
// with its stored length (the intensity plane keeps only 16000 bytes).
#pragma once

#include "platform/platform.h"

extern const FarData image_320x200; // ScreenImage, 320x200 4 colours
extern const FarData image_640x200; // ScreenImage, 640x200 2 colours
extern const FarData image_160x100; // CellImage, 80x100 cells
extern const FarData plane_image_blue;
extern const FarData plane_image_green;
extern const FarData plane_image_red;
extern const FarData plane_image_intensity;
