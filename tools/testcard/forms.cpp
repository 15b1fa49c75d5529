#include "forms.h"

#include <initializer_list>
#include <stdexcept>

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

struct InkFor {
    Paint paint;
    Ink ink;
};

// Every paint must be given exactly once: a forgotten one is a fault of the
// table, not something to fill in silently.
std::array<Ink, paint_count> inks(std::initializer_list<InkFor> list) {
    std::array<Ink, paint_count> table{};
    std::array<bool, paint_count> given{};
    for (const InkFor &entry : list) {
        const auto k = static_cast<std::size_t>(entry.paint);
        if (given[k])
            throw std::logic_error("ink table gives a paint twice");
        given[k] = true;
        table[k] = entry.ink;
    }
    for (bool g : given)
        if (!g)
            throw std::logic_error("ink table misses a paint");
    return table;
}

// Mode 4 as the BIOS leaves it (colour select 30h): value 0 the black
// background, 1 to 3 palette 1 with intensity: cyan, magenta, white.
std::array<Ink, paint_count> inks_320() {
    enum : std::uint8_t { bg = 0, cy = 1, mg = 2, wh = 3 };
    return inks({
        {Paint::Black, solid(bg)},
        {Paint::White, solid(wh)},
        {Paint::Field, blend(bg, wh, 32)},
        {Paint::StepDark, blend(bg, wh, 16)},
        {Paint::StepLight, blend(bg, wh, 48)},
        // From pale cyan through cyan, cyan with magenta and magenta to dark magenta.
        {Paint::BarYellow, blend(cy, wh, 32)},
        {Paint::BarCyan, solid(cy)},
        {Paint::BarGreen, blend(cy, mg, 32)},
        {Paint::BarMagenta, solid(mg)},
        {Paint::BarBrown, blend(mg, bg, 32)},
        // The palette strip is not drawn in this form.
        {Paint::ChipRed, solid(mg)},
        {Paint::ChipLightRed, solid(mg)},
        {Paint::ChipGreen, solid(cy)},
        {Paint::ChipMagenta, solid(mg)},
        {Paint::ChipLightBlue, solid(cy)},
        {Paint::ChipBlue, solid(cy)},
        {Paint::StripeUpper, solid(cy)},
        {Paint::StripeLower, solid(mg)},
        {Paint::BandLight, blend(cy, wh, 32)},
        {Paint::BandDark, solid(mg)},
    });
}

// Mode 6: colours become grey levels, brightest bar first as on the classic card.
std::array<Ink, paint_count> inks_640() {
    auto grey = [](int level) { return blend(0, 1, level); };
    return inks({
        {Paint::Black, solid(0)},
        {Paint::White, solid(1)},
        {Paint::Field, grey(32)},
        {Paint::StepDark, grey(16)},
        {Paint::StepLight, grey(48)},
        {Paint::BarYellow, grey(56)},
        {Paint::BarCyan, grey(48)},
        {Paint::BarGreen, grey(40)},
        {Paint::BarMagenta, grey(24)},
        {Paint::BarBrown, grey(16)},
        // The palette strip is not drawn in this form.
        {Paint::ChipRed, grey(24)},
        {Paint::ChipLightRed, grey(40)},
        {Paint::ChipGreen, grey(24)},
        {Paint::ChipMagenta, grey(24)},
        {Paint::ChipLightBlue, grey(40)},
        {Paint::ChipBlue, grey(8)},
        {Paint::StripeUpper, grey(52)},
        {Paint::StripeLower, grey(12)},
        {Paint::BandLight, grey(56)},
        {Paint::BandDark, grey(8)},
    });
}

// The 16-colour forms share their colours but for the dark grey steps: the
// plane picture leaves colour 8 out and mixes black with light grey instead.
std::array<Ink, paint_count> inks_rgbi(Ink step_dark) {
    return inks({
        {Paint::Black, solid(black)},
        {Paint::White, solid(white)},
        {Paint::Field, solid(light_grey)},
        {Paint::StepDark, step_dark},
        {Paint::StepLight, solid(light_grey)},
        {Paint::BarYellow, solid(yellow)},
        {Paint::BarCyan, solid(light_cyan)},
        {Paint::BarGreen, solid(light_green)},
        {Paint::BarMagenta, solid(light_magenta)},
        {Paint::BarBrown, solid(brown)},
        {Paint::ChipRed, solid(red)},
        {Paint::ChipLightRed, solid(light_red)},
        {Paint::ChipGreen, solid(green)},
        {Paint::ChipMagenta, solid(magenta)},
        {Paint::ChipLightBlue, solid(light_blue)},
        {Paint::ChipBlue, solid(blue)},
        {Paint::StripeUpper, solid(cyan)},
        {Paint::StripeLower, solid(brown)},
        {Paint::BandLight, solid(yellow)},
        {Paint::BandDark, solid(brown)},
    });
}

} // namespace

const Form &form_320x200() {
    static const Form form{
        "320x200",
        {320, 192, screen_width_lines / 320, 1.0},
        {false, {4, 3, 2, 1}, "TAVIR"},
        inks_320(),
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
                           inks_640(),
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
                           inks_rgbi(solid(dark_grey)),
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
                           inks_rgbi(blend(black, light_grey, 32)),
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
        for (int x = 0; x < picture.width; ++x) {
            const double u = (x + 0.5) / picture.width;
            const double v = (y + 0.5) / picture.height;
            const Ink &ink = form.inks[static_cast<std::size_t>(card.colour_at(u, v))];
            picture.pixels.push_back(dither(ink, x, y));
        }
    return picture;
}

} // namespace testcard
