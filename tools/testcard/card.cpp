#include "card.h"

#include "caption.h"

#include <algorithm>
#include <cmath>

namespace testcard {

namespace {

// Sizes on the monitor, in scan lines of a 200-line screen.
constexpr double line_thickness = 2.0;       // grid lines and the circle's rim
constexpr double cell_target = 192.0 / 14.0; // 14 rows on the 192-line picture

// Bands inside the circle, top to bottom, as fractions of its radius (y grows
// downwards, 0 is the centre). Each band ends where the next begins.
constexpr double cap_end = -0.68;
constexpr double upper_bar_end = -0.56;
constexpr double steps_end = -0.39;
constexpr double strip_begin = -0.19;
constexpr double bars_end = -0.135;
constexpr double dash_row_height = 0.055;
constexpr double centre_end = 0.135;
constexpr double gratings_end = 0.52;
constexpr double lower_bar_end = 0.64;

// The black box near the top of the white cap.
constexpr double box_half_width = 0.26;
constexpr double box_top = -0.89;
constexpr double box_bottom = -0.74;

// A caption pixel is a 320x200 pixel on the monitor; forms with coarser
// pixels could not draw the letters and leave the box plain.
constexpr double glyph_pixel_width = 200.0 * 4.0 / 3.0 / 320.0;
constexpr double glyph_pixel_height = 1.0;

// The grey steps: blocks on white, alternately dark and light.
constexpr int step_count = 7;
constexpr double steps_half_width = 0.77;
constexpr double step_gap = 0.02; // white margin round each block, horizontally
constexpr double step_inset = 0.025;

constexpr int bar_count = 5;
constexpr Paint bars[bar_count] = {Paint::BarYellow, Paint::BarCyan, Paint::BarGreen,
                                   Paint::BarMagenta, Paint::BarBrown};
constexpr int chip_count = 6;
constexpr Paint chips[chip_count] = {Paint::ChipRed,     Paint::ChipLightRed,  Paint::ChipGreen,
                                     Paint::ChipMagenta, Paint::ChipLightBlue, Paint::ChipBlue};

// The centre: dash rows above and below a black area, with the pair of bars.
constexpr double dash_clear_half_width = 0.15;
constexpr double dash_length = 0.05;
constexpr double centre_bar_inner = 0.035;
constexpr double centre_bar_outer = 0.075;

// Grating blocks side by side on grey.
constexpr double gratings_half_width = 0.78;
constexpr double grating_gap = 0.04;
constexpr double grating_top = 0.17;
constexpr double grating_bottom = 0.48;

constexpr double band_dark_half_width = 0.17;

// A whole number of pixels near the given monitor size; vertical lines keep an
// even width where they can so that they sit symmetrically on a centre edge.
int pixels_for(double size, double pixel, bool prefer_even) {
    int n = std::max(1, static_cast<int>(std::lround(size / pixel)));
    if (prefer_even && n > 1 && n % 2 == 1)
        --n;
    return n;
}

std::vector<int> edges(int pixels, int cells) {
    std::vector<int> result(cells + 1);
    for (int k = 0; k <= cells; ++k)
        result[k] = static_cast<int>(std::lround(static_cast<double>(k) * pixels / cells));
    return result;
}

} // namespace

Card::Card(const Raster &raster, const CardOptions &options) : raster_(raster), options_(options) {
    const double card_width = raster.width * raster.pixel_width;
    const double card_height = raster.height * raster.pixel_height;
    const int rows = static_cast<int>(std::lround(card_height / cell_target));
    const int columns = static_cast<int>(std::lround(card_width / cell_target));
    column_edges_ = edges(raster.width, columns);
    row_edges_ = edges(raster.height, rows);
    line_width_ = pixels_for(line_thickness, raster.pixel_width, true);
    line_height_ = pixels_for(line_thickness, raster.pixel_height, false);

    // The circle fills the field between the top and bottom frame rows.
    const double cell_height = card_height / rows;
    radius_ = (rows / 2 - 1) * cell_height - line_thickness;

    // Each grating block holds whole line pairs and one more bright line, so
    // that it begins and ends bright; it is centred in its share of the width.
    const int n = static_cast<int>(options.grating_half_periods.size());
    const double share = (2 * gratings_half_width - grating_gap * (n - 1)) / n;
    for (int k = 0; k < n; ++k) {
        const int half = options.grating_half_periods[k];
        const double from = -gratings_half_width + k * (share + grating_gap);
        Span span = column_span(from, from + share);
        const int room = span.end - span.begin;
        const int width = std::max(0, room - half) / (2 * half) * (2 * half) + half;
        span.begin += (room - width) / 2;
        span.end = span.begin + width;
        gratings_.push_back(span);
    }
}

Paint Card::colour_at(double u, double v) const {
    const int x = std::clamp(static_cast<int>(std::floor(u * raster_.width)), 0, raster_.width - 1);
    const int y =
        std::clamp(static_cast<int>(std::floor(v * raster_.height)), 0, raster_.height - 1);
    return pixel(x, y);
}

Paint Card::pixel(int x, int y) const {
    const double dx = (x + 0.5 - raster_.width / 2.0) * raster_.pixel_width;
    const double dy = (y + 0.5 - raster_.height / 2.0) * raster_.pixel_height;
    const double distance = std::hypot(dx, dy);
    if (std::abs(distance - radius_) <= line_thickness / 2)
        return Paint::White;
    if (distance < radius_)
        return inside_circle(x, y);
    return background(x, y);
}

double Card::radii_across(int x) const {
    return (x + 0.5 - raster_.width / 2.0) * raster_.pixel_width / radius_;
}

double Card::radii_down(int y) const {
    return (y + 0.5 - raster_.height / 2.0) * raster_.pixel_height / radius_;
}

Card::Span Card::column_span(double from, double to) const {
    auto column = [&](double r) {
        return static_cast<int>(
            std::lround(raster_.width / 2.0 + r * radius_ / raster_.pixel_width));
    };
    return {column(from), column(to)};
}

Card::Span Card::vertical_line(int edge) const {
    const int begin = edge - line_width_ / 2;
    return {begin, begin + line_width_};
}

Card::Span Card::horizontal_line(int edge) const {
    const int begin = edge - line_height_ / 2;
    return {begin, begin + line_height_};
}

int Card::cell_of(const std::vector<int> &edges, int p) {
    const auto above = std::upper_bound(edges.begin(), edges.end(), p);
    return static_cast<int>(above - edges.begin()) - 1;
}

Paint Card::background(int x, int y) const {
    const int columns = static_cast<int>(column_edges_.size()) - 1;
    const int rows = static_cast<int>(row_edges_.size()) - 1;
    const int column = cell_of(column_edges_, x);
    const int row = cell_of(row_edges_, y);

    // Frame: the outer ring of cells, up to the grid line that closes the field.
    const bool in_frame = x < vertical_line(column_edges_[1]).begin ||
                          x >= vertical_line(column_edges_[columns - 1]).end ||
                          y < horizontal_line(row_edges_[1]).begin ||
                          y >= horizontal_line(row_edges_[rows - 1]).end;
    if (in_frame)
        return (row + column) % 2 == 0 ? Paint::Black : Paint::White;

    // Side stripes: the second column in from each side, between its grid
    // lines, over all rows but the first and last of the field.
    if (column == 1 || column == columns - 2) {
        const bool between_lines = x >= vertical_line(column_edges_[column]).end &&
                                   x < vertical_line(column_edges_[column + 1]).begin;
        const bool tall = y >= horizontal_line(row_edges_[2]).end &&
                          y < horizontal_line(row_edges_[rows - 2]).begin;
        if (between_lines && tall)
            return y < raster_.height / 2 ? Paint::StripeUpper : Paint::StripeLower;
    }

    for (int k = 1; k < columns; ++k)
        if (vertical_line(column_edges_[k]).holds(x))
            return Paint::White;
    for (int k = 1; k < rows; ++k)
        if (horizontal_line(row_edges_[k]).holds(y))
            return Paint::White;
    return Paint::Field;
}

Paint Card::inside_circle(int x, int y) const {
    const double rx = radii_across(x);
    const double ry = radii_down(y);

    if (ry < cap_end) {
        const bool in_box = std::abs(rx) < box_half_width && ry >= box_top && ry < box_bottom;
        return in_box ? name_box(x, y) : Paint::White;
    }
    if (ry < upper_bar_end)
        return Paint::Black;
    if (ry < steps_end) {
        const double pitch = 2 * steps_half_width / step_count;
        const double along = rx + steps_half_width;
        const int step = static_cast<int>(std::floor(along / pitch));
        const double within = along - step * pitch;
        const bool in_block = step >= 0 && step < step_count && within >= step_gap &&
                              within < pitch - step_gap && ry >= upper_bar_end + step_inset &&
                              ry < steps_end - step_inset;
        if (!in_block)
            return Paint::White;
        return step % 2 == 0 ? Paint::StepDark : Paint::StepLight;
    }
    if (ry < bars_end) {
        if (options_.palette_strip && ry >= strip_begin) {
            const int chip =
                std::clamp(static_cast<int>((rx + 1) / 2 * chip_count), 0, chip_count - 1);
            return chips[chip];
        }
        const int bar = std::clamp(static_cast<int>((rx + 1) / 2 * bar_count), 0, bar_count - 1);
        return bars[bar];
    }
    if (ry < centre_end)
        return centre_band(x, y);
    if (ry < gratings_end) {
        if (ry >= grating_top && ry < grating_bottom)
            return grating(x);
        return Paint::Field;
    }
    if (ry < lower_bar_end)
        return Paint::Black;
    return std::abs(rx) < band_dark_half_width ? Paint::BandDark : Paint::BandLight;
}

Paint Card::name_box(int x, int y) const {
    const std::string &text = options_.caption;
    const bool fits = raster_.pixel_width <= glyph_pixel_width + 1e-9 &&
                      raster_.pixel_height <= glyph_pixel_height + 1e-9;
    if (text.empty() || !fits)
        return Paint::Black;
    // Offsets from the centre in scan lines. The text's edges are put on whole
    // glyph pixels from the centre so that each glyph pixel covers whole
    // pixels of every form.
    const double dx = (x + 0.5 - raster_.width / 2.0) * raster_.pixel_width;
    const double dy = (y + 0.5 - raster_.height / 2.0) * raster_.pixel_height;
    const int left = -(caption_width(text) / 2);
    const double middle = (box_top + box_bottom) / 2 * radius_;
    const double top = std::round(middle - glyph_height / 2.0);
    const int column = static_cast<int>(std::floor(dx / glyph_pixel_width)) - left;
    const int row = static_cast<int>(std::floor(dy - top));
    return caption_lit(text, column, row) ? Paint::White : Paint::Black;
}

Paint Card::centre_band(int x, int y) const {
    const double rx = radii_across(x);
    const double ry = radii_down(y);
    const double ax = std::abs(rx);

    if (ax >= centre_bar_inner && ax < centre_bar_outer)
        return Paint::Black;

    const bool upper_dashes = ry < bars_end + dash_row_height;
    const bool lower_dashes = ry >= centre_end - dash_row_height;
    if (upper_dashes || lower_dashes) {
        if (ax < dash_clear_half_width)
            return Paint::White;
        // The two rows are staggered by one dash, mirrored about the centre.
        const int dash = static_cast<int>((ax - dash_clear_half_width) / dash_length);
        const bool dark = (dash % 2 == 0) == upper_dashes;
        return dark ? Paint::Black : Paint::White;
    }

    // The cross keeps an even width so that it sits on the centre symmetrically.
    const int half_width = (line_width_ + 1) / 2;
    const int half_height = (line_height_ + 1) / 2;
    const Span across{raster_.height / 2 - half_height, raster_.height / 2 + half_height};
    const Span down{raster_.width / 2 - half_width, raster_.width / 2 + half_width};
    return across.holds(y) || down.holds(x) ? Paint::White : Paint::Black;
}

Paint Card::grating(int x) const {
    for (std::size_t k = 0; k < gratings_.size(); ++k) {
        const Span &span = gratings_[k];
        if (span.holds(x)) {
            const int half = options_.grating_half_periods[k];
            return (x - span.begin) / half % 2 == 0 ? Paint::White : Paint::Black;
        }
    }
    return Paint::Field;
}

} // namespace testcard
