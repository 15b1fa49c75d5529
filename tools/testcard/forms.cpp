#include "forms.h"

namespace testcard {

namespace {

// Pixel sizes in scan lines of a 200-line 4:3 screen: 640 pixels span 266.7.
constexpr double screen_width_lines = 200.0 * 4.0 / 3.0;

// RGBI colour numbers.
enum : std::uint8_t {
    black = 0,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    light_grey,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white
};

const std::vector<Rgb> rgbi_palette = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// Mode 4 as the BIOS leaves it (colour select 30h): value 0 the black
// background, 1 to 3 palette 1 with intensity.
Ink ink_320(Paint paint) {
    enum : std::uint8_t { bg = 0, cy = 1, mg = 2, wh = 3 };
    switch (paint) {
    case Paint::Black:
        return solid(bg);
    case Paint::White:
        return solid(wh);
    case Paint::Field:
        return blend(bg, wh, 32);
    case Paint::StepDark:
        return blend(bg, wh, 16);
    case Paint::StepLight:
        return blend(bg, wh, 48);
    case Paint::BarYellow:
        return blend(cy, wh, 32);
    case Paint::BarCyan:
        return solid(cy);
    case Paint::BarGreen:
        return blend(cy, mg, 32);
    case Paint::BarMagenta:
        return solid(mg);
    case Paint::BarBrown:
        return blend(mg, bg, 32);
    case Paint::ChipRed:
        return solid(mg);
    case Paint::ChipLightRed:
        return blend(mg, wh, 32);
    case Paint::ChipGreen:
        return blend(cy, bg, 32);
    case Paint::ChipMagenta:
        return solid(mg);
    case Paint::ChipLightBlue:
        return blend(cy, wh, 32);
    case Paint::ChipBlue:
        return solid(cy);
    case Paint::StripeUpper:
        return solid(cy);
    case Paint::StripeLower:
        return solid(mg);
    case Paint::BandLight:
        return blend(cy, wh, 32);
    case Paint::BandDark:
        return solid(mg);
    }
    return solid(bg);
}

// Mode 6: colours become grey levels, brightest bar first as on the classic card.
Ink ink_640(Paint paint) {
    switch (paint) {
    case Paint::Black:
        return solid(0);
    case Paint::White:
        return solid(1);
    case Paint::Field:
        return blend(0, 1, 32);
    case Paint::StepDark:
        return blend(0, 1, 16);
    case Paint::StepLight:
        return blend(0, 1, 48);
    case Paint::BarYellow:
        return blend(0, 1, 56);
    case Paint::BarCyan:
        return blend(0, 1, 46);
    case Paint::BarGreen:
        return blend(0, 1, 36);
    case Paint::BarMagenta:
        return blend(0, 1, 24);
    case Paint::BarBrown:
        return blend(0, 1, 14);
    case Paint::ChipRed:
        return blend(0, 1, 20);
    case Paint::ChipLightRed:
        return blend(0, 1, 40);
    case Paint::ChipGreen:
        return blend(0, 1, 28);
    case Paint::ChipMagenta:
        return blend(0, 1, 24);
    case Paint::ChipLightBlue:
        return blend(0, 1, 40);
    case Paint::ChipBlue:
        return blend(0, 1, 8);
    case Paint::StripeUpper:
        return blend(0, 1, 52);
    case Paint::StripeLower:
        return blend(0, 1, 12);
    case Paint::BandLight:
        return blend(0, 1, 56);
    case Paint::BandDark:
        return blend(0, 1, 8);
    }
    return solid(0);
}

// The 16-colour forms share their colours; only the dark grey differs, as the
// plane picture leaves colour 8 out and mixes black with light grey instead.
Ink ink_rgbi(Paint paint, Ink step_dark) {
    switch (paint) {
    case Paint::Black:
        return solid(black);
    case Paint::White:
        return solid(white);
    case Paint::Field:
        return solid(light_grey);
    case Paint::StepDark:
        return step_dark;
    case Paint::StepLight:
        return solid(light_grey);
    case Paint::BarYellow:
        return solid(yellow);
    case Paint::BarCyan:
        return solid(light_cyan);
    case Paint::BarGreen:
        return solid(light_green);
    case Paint::BarMagenta:
        return solid(light_magenta);
    case Paint::BarBrown:
        return solid(brown);
    case Paint::ChipRed:
        return solid(red);
    case Paint::ChipLightRed:
        return solid(light_red);
    case Paint::ChipGreen:
        return solid(green);
    case Paint::ChipMagenta:
        return solid(magenta);
    case Paint::ChipLightBlue:
        return solid(light_blue);
    case Paint::ChipBlue:
        return solid(blue);
    case Paint::StripeUpper:
        return solid(cyan);
    case Paint::StripeLower:
        return solid(brown);
    case Paint::BandLight:
        return solid(yellow);
    case Paint::BandDark:
        return solid(brown);
    }
    return solid(black);
}

Ink ink_160(Paint paint) {
    return ink_rgbi(paint, solid(dark_grey));
}
Ink ink_planes(Paint paint) {
    return ink_rgbi(paint, blend(black, light_grey, 32));
}

} // namespace

const Form &form_320x200() {
    static const Form form{
        "320x200",
        {320, 192, screen_width_lines / 320, 1.0},
        {false, {4, 3, 2, 1}, "TAVIR"},
        ink_320,
        {{0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}},
        320,
        200,
        8};
    return form;
}

const Form &form_640x200() {
    static const Form form{"640x200",
                           {640, 192, screen_width_lines / 640, 1.0},
                           {false, {4, 3, 2, 1}, "TAVIR"},
                           ink_640,
                           {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}},
                           640,
                           200,
                           8};
    return form;
}

const Form &form_160x100() {
    static const Form form{"160x100",
                           {160, 84, screen_width_lines / 160, 2.0},
                           {true, {3, 2, 1}, ""},
                           ink_160,
                           rgbi_palette,
                           160,
                           100,
                           16};
    return form;
}

const Form &form_planes() {
    static const Form form{"640x200x16",
                           {640, 192, screen_width_lines / 640, 1.0},
                           {true, {4, 3, 2, 1}, "TAVIR"},
                           ink_planes,
                           rgbi_palette,
                           640,
                           200,
                           8};
    return form;
}

Picture render(const Form &form) {
    const Card card(form.raster, form.options);
    Picture picture{form.raster.width, form.raster.height, {}};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(dither(
                form.ink(card.colour_at((x + 0.5) / picture.width, (y + 0.5) / picture.height)), x,
                y));
    return picture;
}

} // namespace testcard
