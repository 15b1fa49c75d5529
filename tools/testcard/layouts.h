// The byte layouts of the stored pictures: ScreenImage (CGA graphics memory,
// two interleaved banks) and CellImage (160x100 text cells).
#pragma once

#include "forms.h"

#include <cstdint>
#include <vector>

namespace testcard {

using Bytes = std::vector<std::uint8_t>;

constexpr int screen_image_size = 16384;
constexpr int screen_bank_size = 8192;
constexpr int screen_line_bytes = 80;
constexpr int screen_picture_lines = 192;

constexpr int cell_image_size = 16000;
constexpr int cell_row_bytes = 160;
constexpr int cell_picture_rows = 84;
constexpr std::uint8_t cell_character = 0xDE; // right-half block

// 320x192 pixels of values 0 to 3, four a byte, leftmost in bits 7-6.
Bytes screen_image_4_colour(const Picture &picture);

// 640x192 pixels, eight a byte, leftmost in bit 7; a bit is set where the
// pixel value has any bit of `mask` set.
Bytes screen_image_1_bit(const Picture &picture, std::uint8_t mask);

// 160x84 pixels of colours 0 to 15, two a cell: left pixel the background
// (high nibble), right pixel the foreground (low nibble).
Bytes cell_image(const Picture &picture);

// The first `length` bytes of `image`, after making sure the bytes dropped are
// zero, since whoever reads the stored image takes them as zero.
Bytes truncated(const Bytes &image, std::size_t length);

} // namespace testcard
