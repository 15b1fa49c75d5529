// Where the window draws each monitor's picture, and how big it opens.
// Every picture fills a 4:3 screen. By default a screen's height is the
// largest whole multiple of its monitor's scan lines that fits, so every
// scan line is drawn the same number of times (black bars fill the rest);
// only a window lower than the scan lines shrinks the picture. Smooth
// scaling fills the window instead.
#pragma once

#include <vector>

namespace frontend {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const ScreenRect &, const ScreenRect &) = default;
};

// A monitor's picture as the layout needs it: the dots of a scan line and
// the scan lines (not the picture's rows, which may show each line twice).
struct PictureSize {
    int dots = 0, scan_lines = 0;
};

struct MonitorPlacement {
    ScreenRect screen;  // the picture's rectangle in the window
    int line_scale = 0; // window rows per scan line; 0 when not a whole number
};

// Window pixels between two monitors standing side by side; fewer where the
// screens would otherwise have to be a scale smaller.
constexpr int kMonitorGap = 8;

// Side by side, left to right, each centred on the window's middle line.
std::vector<MonitorPlacement> place_monitors(int window_width, int window_height,
                                             const std::vector<PictureSize> &pictures, bool smooth);

// Whether every monitor shows every dot (a screen pixel or more for each
// across) and each scan line the same whole number of times.
bool every_dot_shown(const std::vector<MonitorPlacement> &placements,
                     const std::vector<PictureSize> &pictures);

struct WindowSize {
    int w = 0, h = 0;
    friend bool operator==(const WindowSize &, const WindowSize &) = default;
};

// The smallest window in which every monitor shows every dot (a screen
// pixel or more for each across) and each scan line the same whole number
// of times, `scale` times over.
WindowSize dot_exact_size(const std::vector<PictureSize> &pictures, int scale);

struct FittedSize {
    WindowSize size;
    int scale = 0;        // the scale kept: `scale` or less; 0 when even 1 is too big
    WindowSize dot_exact; // what scale 1 would have needed
};

// The window for `scale` on a desktop whose usable part is `usable`: the
// scale is brought down until the window fits; where even the smallest that
// shows every dot does not, the largest whole-scan-line layout that fits
// (which loses dots across).
// An empty `usable` (not known) keeps the size asked for.
FittedSize fitted_window_size(const std::vector<PictureSize> &pictures, int scale,
                              const ScreenRect &usable);

// `window` moved (not resized) so that as much of it as can lies inside
// `usable`, its top left corner first.
ScreenRect kept_inside(const ScreenRect &window, const ScreenRect &usable);

} // namespace frontend
