// The CGA's monitor choice: the names, and the composite monitor's picture.
#include "sim/monitor/colour_monitor.h"

#include <cstring>

namespace sim {

namespace {

struct Named {
    CgaMonitor monitor;
    const char *name;
};
constexpr Named kNames[] = {
    {CgaMonitor::Rgbi, "rgbi"}, {CgaMonitor::Composite, "composite"}, {CgaMonitor::Both, "both"}};

} // namespace

const char *monitor_name(CgaMonitor monitor) {
    for (const Named &n : kNames)
        if (n.monitor == monitor)
            return n.name;
    return "rgbi";
}

bool parse_monitor_name(const std::string &name, CgaMonitor &monitor) {
    for (const Named &n : kNames)
        if (name == n.name) {
            monitor = n.monitor;
            return true;
        }
    return false;
}

CgaMonitor next_monitor(CgaMonitor monitor) {
    switch (monitor) {
    case CgaMonitor::Rgbi:
        return CgaMonitor::Composite;
    case CgaMonitor::Composite:
        return CgaMonitor::Both;
    case CgaMonitor::Both:
        break;
    }
    return CgaMonitor::Rgbi;
}

void to_composite_picture(const IndexedFrame &frame, const composite::CompositeSettings &settings,
                          Picture &out) {
    composite::CgaDotFrame dots{frame.width, frame.height, frame.dots.data(), frame.signal};
    composite::decode_composite(dots, settings, out);
    // Line doubling in place, from the bottom up so that no scan line is
    // overwritten before it is copied.
    const int repeat = frame.line_repeat > 0 ? frame.line_repeat : 1;
    if (repeat == 1 || out.height == 0)
        return;
    const size_t row_bytes = static_cast<size_t>(out.width) * 3;
    out.rgb.resize(row_bytes * out.height * repeat);
    for (int y = out.height - 1; y >= 0; --y) {
        const uint8_t *line = out.rgb.data() + row_bytes * y;
        for (int k = repeat - 1; k >= 0; --k) {
            uint8_t *to = out.rgb.data() + row_bytes * (static_cast<size_t>(y) * repeat + k);
            if (to != line)
                std::memmove(to, line, row_bytes);
        }
    }
    out.height *= repeat;
}

} // namespace sim
