// The display layer: the one place that knows the machine, its cards and
// its monitors together. It has each card scan its state into its indexed
// frame and each monitor show it: the colour monitor (the CGA's RGBI or
// composite one, or the EGA's or VGA's) first, then the monochrome one. It
// asks the cards what they drive and names none of them.
#pragma once

#include <vector>

#include "sim/card/card_facts.h"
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
// monochrome monitor. Each with the index of its frame in scan_monitors'.
struct ShownMonitor {
    MonitorKind kind;
    size_t frame;
};
std::vector<ShownMonitor> shown_monitors(const Machine &machine, CgaMonitor cga);

// Whether a card of the machine has a composite output, which the composite
// controls and the choice of the CGA's monitor change.
bool has_composite_output(const Machine &machine);

// Whether that monitor sees a scan it locks to: without one it shows "no
// signal" rather than a picture.
bool has_signal(const Machine &machine, const ShownMonitor &monitor);

// Those monitors' pictures. The second form keeps the storage of `frames`
// and `pictures` from one frame to the next.
std::vector<Picture> render_monitors(const Machine &machine, const MonitorOptions &options = {});
void render_monitors(const Machine &machine, const MonitorOptions &options,
                     std::vector<IndexedFrame> &frames, std::vector<Picture> &pictures);

} // namespace sim
