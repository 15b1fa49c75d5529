// Which monitor the CGA drives: its RGBI colour monitor, a composite (NTSC)
// monitor on the RCA jack, or both side by side. Only the CGA has the
// composite output; the EGA, the VGA and the MDA keep their own monitors
// whatever is chosen.
#pragma once

#include <string>
#include <vector>

#include "sim/monitor/composite/cga_composite.h"
#include "sim/monitor/monitor.h"
#include "sim/monitor/palettes.h"

namespace sim {

enum class CgaMonitor { Rgbi, Composite, Both };

struct MonitorOptions {
    CgaMonitor cga = CgaMonitor::Rgbi;
    composite::CompositeSettings composite; // the composite monitor's controls
    Phosphor phosphor = Phosphor::Green;    // the monochrome monitor's tube
    friend bool operator==(const MonitorOptions &, const MonitorOptions &) = default;
};

// "rgbi", "composite", "both": the names the runner's --monitor takes.
const char *monitor_name(CgaMonitor monitor);
// false for a name that is none of them.
bool parse_monitor_name(const std::string &name, CgaMonitor &monitor);
// rgbi -> composite -> both -> rgbi: what the window's key steps through.
CgaMonitor next_monitor(CgaMonitor monitor);

// A CGA frame (RGBI indices 0-15) on the composite monitor, each scan line
// shown twice as the colour monitor shows it: the same picture size, so the
// same dot lands on the same pixel as on the RGBI monitor. `out` keeps its
// storage between frames.
void to_composite_picture(const IndexedFrame &frame, const composite::CompositeSettings &settings,
                          Picture &out);

} // namespace sim
