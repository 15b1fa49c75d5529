#include "host/window_layout.h"

#include <algorithm>

namespace frontend {
namespace {

// A 4:3 screen's width at a height.
int screen_width(int height) {
    return std::max(1, height * 4 / 3);
}

// The height a picture gets on a window `height` rows high: the largest
// whole multiple of its scan lines that fits, so that every scan line has
// as many rows (dots may then be lost across), or (when the window is lower
// than its scan lines) all of the height, the picture shrunk.
int screen_height(int height, const PictureSize &picture, bool smooth) {
    if (smooth || picture.scan_lines <= 0)
        return height;
    int whole = height / picture.scan_lines * picture.scan_lines;
    return whole > 0 ? whole : height;
}

// The width every screen takes side by side, without the gaps between them.
int screens_width(int height, const std::vector<PictureSize> &pictures, bool smooth) {
    int width = 0;
    for (const PictureSize &picture : pictures)
        width += screen_width(screen_height(height, picture, smooth));
    return width;
}

// The gap between two screens: kMonitorGap, or what `room` leaves, where
// the screens would otherwise have to be a scale smaller.
int gap_in(int room, int screens, const std::vector<PictureSize> &pictures) {
    int gaps = static_cast<int>(pictures.size()) - 1;
    return gaps <= 0 ? 0 : std::clamp((room - screens) / gaps, 0, kMonitorGap);
}

// With the gaps between them, in a window `room` wide.
int total_width(int height, const std::vector<PictureSize> &pictures, bool smooth,
                int room = 1 << 30) {
    int screens = screens_width(height, pictures, smooth);
    return screens + (static_cast<int>(pictures.size()) - 1) * gap_in(room, screens, pictures);
}

// The tallest height, up to `height`, whose screens fit `width` across (1
// when none does); the widths only grow with the height.
int tallest_fitting(int width, int height, const std::vector<PictureSize> &pictures, bool smooth) {
    int low = 1, high = std::max(1, height);
    while (low < high) {
        int middle = low + (high - low + 1) / 2;
        if (screens_width(middle, pictures, smooth) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

int tallest_screen(int height, const std::vector<PictureSize> &pictures) {
    int tallest = 0;
    for (const PictureSize &picture : pictures)
        tallest = std::max(tallest, screen_height(height, picture, false));
    return tallest;
}

} // namespace

std::vector<MonitorPlacement> place_monitors(int window_width, int window_height,
                                             const std::vector<PictureSize> &pictures,
                                             bool smooth) {
    std::vector<MonitorPlacement> placements;
    if (pictures.empty() || window_width <= 0 || window_height <= 0)
        return placements;
    int height = tallest_fitting(window_width, window_height, pictures, smooth);
    for (const PictureSize &picture : pictures) {
        MonitorPlacement placement;
        placement.screen.h = screen_height(height, picture, smooth);
        placement.screen.w = screen_width(placement.screen.h);
        if (!smooth && picture.scan_lines > 0 && placement.screen.h % picture.scan_lines == 0)
            placement.line_scale = placement.screen.h / picture.scan_lines;
        placements.push_back(placement);
    }
    int screens = screens_width(height, pictures, smooth);
    int gap = gap_in(window_width, screens, pictures);
    int x = (window_width - total_width(height, pictures, smooth, window_width)) / 2;
    for (MonitorPlacement &placement : placements) {
        placement.screen.x = x;
        placement.screen.y = (window_height - placement.screen.h) / 2;
        x += placement.screen.w + gap;
    }
    return placements;
}

bool every_dot_shown(const std::vector<MonitorPlacement> &placements,
                     const std::vector<PictureSize> &pictures) {
    for (size_t i = 0; i < placements.size() && i < pictures.size(); ++i)
        if (placements[i].line_scale == 0 || placements[i].screen.w < pictures[i].dots)
            return false;
    return true;
}

WindowSize dot_exact_size(const std::vector<PictureSize> &pictures, int scale) {
    int height = 0;
    for (const PictureSize &picture : pictures) {
        int lines = std::max(1, picture.scan_lines);
        int times = 1;
        while (screen_width(times * lines) < picture.dots)
            ++times;
        height = std::max(height, times * std::max(1, scale) * lines);
    }
    if (height == 0)
        return {};
    return {total_width(height, pictures, false), tallest_screen(height, pictures)};
}

FittedSize fitted_window_size(const std::vector<PictureSize> &pictures, int scale,
                              const ScreenRect &usable) {
    FittedSize fitted;
    fitted.dot_exact = dot_exact_size(pictures, 1);
    bool known = usable.w > 0 && usable.h > 0;
    for (int s = std::max(1, scale); s >= 1; --s) {
        WindowSize size = dot_exact_size(pictures, s);
        if (!known || (size.w <= usable.w && size.h <= usable.h)) {
            fitted.size = size;
            fitted.scale = s;
            return fitted;
        }
    }
    int height = tallest_fitting(usable.w, usable.h, pictures, false);
    fitted.size = {total_width(height, pictures, false, usable.w),
                   tallest_screen(height, pictures)};
    return fitted;
}

ScreenRect kept_inside(const ScreenRect &window, const ScreenRect &usable) {
    ScreenRect moved = window;
    if (usable.w <= 0 || usable.h <= 0)
        return moved;
    moved.x = std::max(usable.x, std::min(window.x, usable.x + usable.w - window.w));
    moved.y = std::max(usable.y, std::min(window.y, usable.y + usable.h - window.h));
    return moved;
}

} // namespace frontend
