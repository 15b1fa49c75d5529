#include "preview.h"

#include "sim/monitor/monitor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace testcard {

namespace {

using Rgb8 = std::vector<std::uint8_t>; // rows of r, g, b

Rgb8 screen_colours(const Form &form, const Picture &picture) {
    Rgb8 screen(static_cast<std::size_t>(form.screen_width) * form.screen_height * 3, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb &c = form.palette.at(picture.at(x, y));
            const std::size_t at =
                (static_cast<std::size_t>(y + form.picture_top) * form.screen_width + x) * 3;
            screen[at] = c.r;
            screen[at + 1] = c.g;
            screen[at + 2] = c.b;
        }
    return screen;
}

// Weight of source cell [k, k+1) inside the output span [from, to), all in
// source units.
double overlap(int k, double from, double to) {
    return std::max(0.0, std::min(to, k + 1.0) - std::max(from, static_cast<double>(k)));
}

Rgb8 scaled(const Rgb8 &screen, int width, int height) {
    Rgb8 out(static_cast<std::size_t>(preview_width) * preview_height * 3);
    const double sx = static_cast<double>(width) / preview_width;
    const double sy = static_cast<double>(height) / preview_height;
    for (int oy = 0; oy < preview_height; ++oy)
        for (int ox = 0; ox < preview_width; ++ox) {
            const double x0 = ox * sx, x1 = x0 + sx, y0 = oy * sy, y1 = y0 + sy;
            double sum[3] = {0, 0, 0};
            for (int y = static_cast<int>(y0);
                 y < std::min(height, static_cast<int>(std::ceil(y1))); ++y)
                for (int x = static_cast<int>(x0);
                     x < std::min(width, static_cast<int>(std::ceil(x1))); ++x) {
                    const double w = overlap(x, x0, x1) * overlap(y, y0, y1);
                    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * screen[at + c];
                }
            const std::size_t at = (static_cast<std::size_t>(oy) * preview_width + ox) * 3;
            for (int c = 0; c < 3; ++c)
                out[at + c] = static_cast<std::uint8_t>(std::lround(sum[c] / (sx * sy)));
        }
    return out;
}

} // namespace

void write_preview(const std::filesystem::path &path, const Form &form, const Picture &picture) {
    sim::Picture image;
    image.width = preview_width;
    image.height = preview_height;
    image.rgb = scaled(screen_colours(form, picture), form.screen_width, form.screen_height);
    if (!sim::write_png(path.string(), image))
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace testcard
