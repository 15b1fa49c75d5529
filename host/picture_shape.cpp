/*
 * Turns the monitors' rendered pictures into one picture for a file, either side by side dot for
 * dot or scaled onto a black canvas by the window's layout. For the scaled shape, each picture's
 * scan lines are counted first, the layout gives each a screen rectangle, and the drawing then
 * repeats lines downwards and blends dots by area across. The canvas size is chosen at a maker's
 * first picture and kept for later ones until it is forgotten.
 */
#include "host/picture_shape.h"

#include <algorithm>

namespace frontend {
namespace {

// How each of `to` pixels across takes from `from` source pixels: the
// source pixels it covers, each weighted by how much of it (in 1/65536ths of
// the pixel's width, adding up to 65536).
struct ColumnTaps {
    std::vector<int> first;    // the first source pixel of each
    std::vector<size_t> start; // where its weights begin in `weights`, and one past the last
    std::vector<uint32_t> weights;
};

// Both counts must be above zero, which draw checks first. Three dots onto two pixels make a step
// of 1.5: the first pixel takes dot 0 with 43691 and dot 1 with 21845, the second dot 1 with 21845
// and dot 2 with 43691; start is then 0, 2, 4.
ColumnTaps column_taps(int from, int to) {
    ColumnTaps taps;
    double step = double(from) / to;
    taps.start.push_back(0);
    for (int x = 0; x < to; ++x) {
        double x0 = x * step, x1 = (x + 1) * step;
        int first = std::min(from - 1, int(x0));
        taps.first.push_back(first);
        uint32_t given = 0;
        for (int k = first; k < from && k < x1; ++k) {
            double part = std::min(x1, double(k + 1)) - std::max(x0, double(k));
            uint32_t weight = static_cast<uint32_t>(part / step * 65536.0 + 0.5);
            taps.weights.push_back(weight);
            given += weight;
        }
        // What rounding left over goes to the last pixel, so the sum is whole.
        taps.weights.back() += 65536 - given;
        taps.start.push_back(taps.weights.size());
    }
    return taps;
}

// One picture onto its screen rectangle of the canvas.
void draw(const sim::Picture &picture, const PictureSize &size, const ScreenRect &screen,
          sim::Picture &canvas) {
    if (picture.width <= 0 || picture.height <= 0 || screen.w <= 0 || screen.h <= 0)
        return;
    int lines = std::max(1, size.scan_lines);
    // Rows of the picture per scan line: 400 rows for 200 lines give 2, and only the first row of
    // each pair is read.
    int repeat = std::max(1, picture.height / lines);
    ColumnTaps taps = column_taps(picture.width, screen.w);
    std::vector<uint8_t> row(size_t(screen.w) * 3);
    int drawn_line = -1;
    for (int y = 0; y < screen.h; ++y) {
        int cy = screen.y + y;
        if (cy < 0 || cy >= canvas.height)
            continue;
        int line = int(int64_t(y) * lines / screen.h);
        // The blended row is kept while the line stays the same, so the costly work is done once
        // per line, not per row.
        if (line != drawn_line) {
            const uint8_t *source =
                &picture
                     .rgb[size_t(std::min(line * repeat, picture.height - 1)) * picture.width * 3];
            for (int x = 0; x < screen.w; ++x) {
                // Starting at half of 65536 rounds to nearest after the shift. White stays white:
                // 255 * 65536 + 32768, shifted by 16, is 255.
                uint32_t sum[3] = {32768, 32768, 32768};
                const uint8_t *dot = source + size_t(taps.first[x]) * 3;
                for (size_t k = taps.start[x]; k < taps.start[x + 1]; ++k, dot += 3)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += taps.weights[k] * dot[c];
                for (int c = 0; c < 3; ++c)
                    row[size_t(x) * 3 + c] = static_cast<uint8_t>(std::min(255u, sum[c] >> 16));
            }
            drawn_line = line;
        }
        // Clips to the canvas: a screen at x = -5 starts with its column 5, and one past the right
        // edge stops there.
        int first = std::max(0, -screen.x), last = std::min(screen.w, canvas.width - screen.x);
        if (first < last)
            std::copy(row.begin() + first * 3, row.begin() + last * 3,
                      canvas.rgb.begin() + (size_t(cy) * canvas.width + screen.x + first) * 3);
    }
}

} // namespace

std::vector<PictureSize> picture_sizes(const std::vector<sim::Picture> &pictures,
                                       const std::vector<sim::IndexedFrame> &frames,
                                       const std::vector<sim::ShownMonitor> &shown) {
    std::vector<PictureSize> sizes;
    for (size_t i = 0; i < pictures.size(); ++i) {
        int repeat = 1;
        // A picture with no matching frame is taken to show each scan line once.
        if (i < shown.size() && shown[i].frame < frames.size())
            repeat = frames[shown[i].frame].line_repeat;
        sizes.push_back({pictures[i].width, pictures[i].height / std::max(1, repeat)});
    }
    return sizes;
}

sim::Picture laid_out(const std::vector<sim::Picture> &pictures,
                      const std::vector<PictureSize> &sizes, WindowSize size) {
    sim::Picture canvas;
    canvas.width = size.w;
    canvas.height = size.h;
    // Negative sides count as zero before the unsigned product, which would otherwise ask for a
    // huge buffer.
    canvas.rgb.assign(size_t(std::max(0, size.w)) * std::max(0, size.h) * 3, 0);
    std::vector<MonitorPlacement> places = place_monitors(size.w, size.h, sizes, false);
    for (size_t i = 0; i < places.size() && i < pictures.size(); ++i)
        draw(pictures[i], sizes[i], places[i].screen, canvas);
    return canvas;
}

sim::Picture FilePictures::make(const sim::Machine &machine, const sim::MonitorOptions &monitors) {
    sim::render_monitors(machine, monitors, frames_, pictures_);
    if (shape_ == PictureShape::Dots)
        return sim::side_by_side(pictures_);
    std::vector<PictureSize> sizes =
        picture_sizes(pictures_, frames_, sim::shown_monitors(machine, monitors.cga));
    // A width of zero or less means that no size is kept yet. Later pictures are laid out on the
    // kept size even if their own dots or lines differ.
    if (size_.w <= 0)
        size_ = dot_exact_size(sizes, 1);
    return laid_out(pictures_, sizes, size_);
}

sim::Picture file_picture(const sim::Machine &machine, const sim::MonitorOptions &monitors,
                          PictureShape shape) {
    // A fresh maker has no kept size, so the canvas fits this one picture.
    return FilePictures(shape).make(machine, monitors);
}

} // namespace frontend
