// The stored forms of the card: pixel grid, colours and how each paint of the
// card is shown in them.
#pragma once

#include "card.h"
#include "dither.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testcard {

struct Rgb {
    std::uint8_t r, g, b;
};

struct Form {
    std::string name; // names the preview file
    Raster raster;
    CardOptions options;
    std::array<Ink, paint_count> inks; // indexed by Paint
    std::vector<Rgb> palette;          // colour index to what the monitor shows
    int screen_width;                  // the whole screen of the mode, for previews
    int screen_height;
    int picture_top; // the picture starts below the status band
};

const Form &form_320x200(); // mode 4: palette 1, intense, black background
const Form &form_640x200(); // mode 6: white on black
const Form &form_160x100(); // 16 RGBI colours
const Form &form_planes();  // extended 640x200, 16 RGBI colours

// One pixel value per picture pixel, rows top to bottom.
struct Picture {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture render(const Form &form);

} // namespace testcard
