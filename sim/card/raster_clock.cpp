#include "sim/card/raster_clock.h"

#include <algorithm>

namespace sim {

namespace {
// A CRT controller programmed with nonsense still scans at some rate; keep a
// frame at least a line of a microsecond long so time always moves on.
uint64_t safe_line_ns(const RasterTiming &t) {
    return std::max<uint64_t>(t.line_ns, 1000);
}
uint64_t safe_frame_ns(const RasterTiming &t) {
    return safe_line_ns(t) * std::max<uint32_t>(t.lines, 1);
}
} // namespace

void RasterClock::advance_to(uint64_t now_ns, const RasterTiming &timing) {
    now_ns_ = std::max(now_ns_, now_ns);
    uint64_t frame = safe_frame_ns(timing);
    uint64_t whole = (now_ns_ - frame_start_ns_) / frame;
    frames_ += whole;
    frame_start_ns_ += whole * frame;
}

uint64_t RasterClock::next_frame_ns(const RasterTiming &timing) const {
    return frame_start_ns_ + safe_frame_ns(timing);
}

BeamPosition RasterClock::position(const RasterTiming &timing) const {
    uint64_t line_ns = safe_line_ns(timing);
    uint64_t elapsed = now_ns_ - frame_start_ns_;
    BeamPosition p;
    p.line = static_cast<uint32_t>(elapsed / line_ns);
    p.within_line_ns = elapsed % line_ns;
    return p;
}

} // namespace sim
