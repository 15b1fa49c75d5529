#include "layouts.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace testcard {

namespace {

void require_size(const Picture &picture, int width, int height, const char *what) {
    if (picture.width != width || picture.height != height)
        throw std::logic_error(std::string(what) + ": picture has the wrong size");
}

// Byte offset of picture line y: even lines in the first bank, odd in the second.
std::size_t line_offset(int y) {
    return static_cast<std::size_t>(y % 2) * screen_bank_size +
           static_cast<std::size_t>(y / 2) * screen_line_bytes;
}

} // namespace

Bytes screen_image_4_colour(const Picture &picture) {
    require_size(picture, 320, screen_picture_lines, "4-colour image");
    Bytes image(screen_image_size, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int shift = 6 - 2 * (x % 4);
            image[line_offset(y) + x / 4] |=
                static_cast<std::uint8_t>((picture.at(x, y) & 3) << shift);
        }
    return image;
}

Bytes screen_image_1_bit(const Picture &picture, std::uint8_t mask) {
    require_size(picture, 640, screen_picture_lines, "1-bit image");
    Bytes image(screen_image_size, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) & mask)
                image[line_offset(y) + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return image;
}

Bytes cell_image(const Picture &picture) {
    require_size(picture, 160, cell_picture_rows, "cell image");
    Bytes image(cell_image_size, 0);
    for (int row = 0; row < picture.height; ++row)
        for (int cell = 0; cell < picture.width / 2; ++cell) {
            const std::size_t at = static_cast<std::size_t>(row) * cell_row_bytes + 2 * cell;
            const int left = picture.at(2 * cell, row) & 15;
            const int right = picture.at(2 * cell + 1, row) & 15;
            image[at] = cell_character;
            image[at + 1] = static_cast<std::uint8_t>(left << 4 | right);
        }
    return image;
}

Bytes truncated(const Bytes &image, std::size_t length) {
    if (length > image.size())
        throw std::logic_error("truncated: image is shorter than the stored length");
    if (std::any_of(image.begin() + static_cast<std::ptrdiff_t>(length), image.end(),
                    [](std::uint8_t b) { return b != 0; }))
        throw std::logic_error("truncated: the bytes left out are not all zero");
    return Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
}

} // namespace testcard
