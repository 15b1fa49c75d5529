// The display layer: the one place that knows the machine, its adapters and
// its monitors together. It scans each adapter's state into its indexed
// frame and has each monitor show it: the colour monitor (the CGA's RGBI or
// composite one, or the EGA's or VGA's) first, then the monochrome one.
#pragma once

#include <vector>

#include "sim/monitor/colour_monitor.h"
#include "sim/monitor/monitor.h"
#include "sim/video/indexed_frame.h"

namespace sim {

class Machine;

// The indexed frame of each monitor of the machine, left to right: the
// colour monitor (CGA, EGA or VGA) first, then the monochrome one. Each at
// its own monitor's blink phase. `frames` keeps its storage between frames.
void scan_monitors(const Machine &machine, std::vector<IndexedFrame> &frames);
std::vector<IndexedFrame> scan_monitors(const Machine &machine);

// The monitors a machine shows, left to right: the CGA's as `cga` chooses
// (with both, RGBI first, then composite), or the EGA's or VGA's; then the
// monochrome monitor.
enum class ShownMonitor { CgaRgbi, CgaComposite, EgaVgaColour, Mono };
std::vector<ShownMonitor> shown_monitors(const Machine &machine, CgaMonitor cga);

// Those monitors' pictures. The second form keeps the storage of `frames`
// and `pictures` from one frame to the next.
std::vector<Picture> render_monitors(const Machine &machine, const MonitorOptions &options = {});
void render_monitors(const Machine &machine, const MonitorOptions &options,
                     std::vector<IndexedFrame> &frames, std::vector<Picture> &pictures);

} // namespace sim
