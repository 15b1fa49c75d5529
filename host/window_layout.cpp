#include "host/window_layout.h"

#include <algorithm>

namespace frontend {

std::vector<MonitorPlacement> place_monitors(int window_width, int window_height,
                                             const std::vector<PictureSize> &pictures,
                                             bool smooth) {
    std::vector<MonitorPlacement> placements;
    int n = static_cast<int>(pictures.size());
    if (n == 0 || window_width <= 0 || window_height <= 0)
        return placements;
    // The tallest 4:3 screen of which n fit across.
    int usable_width = std::max(1, window_width - (n - 1) * kMonitorGap);
    int fit_height = std::min(window_height, usable_width * 3 / (4 * n));
    fit_height = std::max(1, fit_height);

    int total_width = (n - 1) * kMonitorGap;
    for (const PictureSize &picture : pictures) {
        MonitorPlacement placement;
        int height = fit_height;
        if (!smooth && picture.height > 0 && fit_height >= picture.height) {
            placement.row_scale = fit_height / picture.height;
            height = placement.row_scale * picture.height;
        }
        placement.screen.h = height;
        placement.screen.w = std::max(1, height * 4 / 3);
        total_width += placement.screen.w;
        placements.push_back(placement);
    }
    int x = (window_width - total_width) / 2;
    for (MonitorPlacement &placement : placements) {
        placement.screen.x = x;
        placement.screen.y = (window_height - placement.screen.h) / 2;
        x += placement.screen.w + kMonitorGap;
    }
    return placements;
}

} // namespace frontend
