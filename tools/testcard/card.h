// The electronic test card, described once for every stored form.
//
// The card is laid out on the monitor (so its circle is round whatever the
// pixel shape) and then snapped to the pixel grid of one form, so that lines
// keep a constant width and the gratings stay pure one-pixel patterns.
#pragma once

#include <string>
#include <vector>

namespace testcard {

// What a point of the card shows, before a form turns it into its own colours.
// The bar and chip names give the colour of the classic card; forms without
// that colour choose a stand-in.
enum class Paint : unsigned char {
    Black,
    White,
    Field, // the mid-grey background between the grid lines
    StepDark,
    StepLight,
    BarYellow,
    BarCyan,
    BarGreen,
    BarMagenta,
    BarBrown,
    ChipRed,
    ChipLightRed,
    ChipGreen,
    ChipMagenta,
    ChipLightBlue,
    ChipBlue,
    StripeUpper,
    StripeLower,
    BandLight,
    BandDark,
};
constexpr int paint_count = static_cast<int>(Paint::BandDark) + 1;

// The pixel grid of one form. Pixel sizes are in scan lines of a 200-line
// 4:3 screen, so a 640x200 pixel is 0.417 wide and 1 tall.
struct Raster {
    int width;
    int height;
    double pixel_width;
    double pixel_height;
};

struct CardOptions {
    bool palette_strip;                    // a row of the remaining colours under the bars
    std::vector<int> grating_half_periods; // in pixels, lowest frequency first
    std::string caption;                   // white letters in the black box; may be empty
};

class Card {
  public:
    Card(const Raster &raster, const CardOptions &options);

    // u and v run from 0 to 1 across the card, left to right and top to bottom.
    Paint colour_at(double u, double v) const;

  private:
    struct Span {
        int begin; // first pixel
        int end;   // one past the last pixel
        bool holds(int p) const { return p >= begin && p < end; }
    };

    Paint pixel(int x, int y) const; // the card at pixel (x, y) of the raster

    // Offsets of a pixel's centre from the card's centre, in circle radii.
    // Bands compare these, so their edges snap to the nearest pixel boundary.
    double radii_across(int x) const;
    double radii_down(int y) const;

    Span column_span(double from, double to) const; // circle radii from the centre
    Span vertical_line(int edge) const;
    Span horizontal_line(int edge) const;
    static int cell_of(const std::vector<int> &edges, int p);

    Paint background(int x, int y) const;
    Paint name_box(int x, int y) const;
    Paint inside_circle(int x, int y) const;
    Paint centre_band(int x, int y) const;
    Paint grating(int x) const;

    Raster raster_;
    CardOptions options_;
    double radius_;   // in scan lines
    int line_width_;  // vertical lines, pixels
    int line_height_; // horizontal lines, pixels
    std::vector<int> column_edges_;
    std::vector<int> row_edges_;
    std::vector<Span> gratings_; // one column span per grating block
};

} // namespace testcard
