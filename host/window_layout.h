// Where the window draws each monitor's picture. Every picture fills a 4:3
// screen; by default its height is the largest whole multiple of its rows
// that fits, so every scan line is drawn the same number of times, and a
// window too small for one times is filled by shrinking. Smooth scaling fills
// the window instead.
#pragma once

#include <vector>

namespace frontend {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const ScreenRect &, const ScreenRect &) = default;
};

struct PictureSize {
    int width = 0, height = 0;
};

struct MonitorPlacement {
    ScreenRect screen; // the picture's rectangle in the window
    int row_scale = 0; // window rows per picture row; 0 when not a whole number
};

// Window pixels between two monitors standing side by side.
constexpr int kMonitorGap = 8;

// Side by side, left to right, each centred on the window's middle line.
std::vector<MonitorPlacement> place_monitors(int window_width, int window_height,
                                             const std::vector<PictureSize> &pictures, bool smooth);

} // namespace frontend
