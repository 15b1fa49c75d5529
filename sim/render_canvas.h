// A picture being drawn: a fixed-size RGB canvas with an origin at the top
// left of the monitor's active area, so the monitor models draw in CRT
// coordinates (dots and scan lines) and the canvas clips at the tube's edge.
#pragma once

#include "sim/render.h"

namespace sim {

class Canvas {
  public:
    // `line_height` picture rows per scan line; the origin is at
    // (origin_x, origin_y) picture pixels.
    Canvas(int width, int height, int origin_x, int origin_y, int line_height)
        : origin_x_(origin_x), origin_y_(origin_y), line_height_(line_height) {
        picture_.width = width;
        picture_.height = height;
        picture_.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    }

    void fill(Rgb colour) {
        for (size_t i = 0; i < picture_.rgb.size(); i += 3)
            store(i, colour);
    }

    // The scan lines and dots that reach the tube, relative to the origin.
    int first_line() const { return -origin_y_ / line_height_; }
    int end_line() const { return (picture_.height - origin_y_) / line_height_; }
    int end_dot() const { return picture_.width - origin_x_; }

    // One dot of one scan line; off-tube dots are dropped.
    void dot(int x, int line, Rgb colour) {
        int px = origin_x_ + x;
        if (px < 0 || px >= picture_.width)
            return;
        for (int k = 0; k < line_height_; ++k) {
            int py = origin_y_ + line * line_height_ + k;
            if (py < 0 || py >= picture_.height)
                continue;
            store((static_cast<size_t>(py) * picture_.width + px) * 3, colour);
        }
    }

    Picture take() { return std::move(picture_); }

  private:
    void store(size_t i, Rgb colour) {
        picture_.rgb[i] = colour.r;
        picture_.rgb[i + 1] = colour.g;
        picture_.rgb[i + 2] = colour.b;
    }

    Picture picture_;
    int origin_x_, origin_y_, line_height_;
};

} // namespace sim
