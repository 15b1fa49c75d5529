// A display adapter as the machine sees it: a device on the buses, with the
// ports and memory it claims, and the beam its status port reports.
#pragma once

#include <cstdint>

#include "sim/bus/bus.h"
#include "sim/raster_clock.h"

namespace sim {

class VideoAdapter : public BusDevice {
  public:
    // Claims the adapter's ports and memory pages; called once, when the
    // machine is built.
    virtual void attach(Bus &bus) = 0;
    virtual RasterTiming timing() const = 0;

    void advance_to(uint64_t now_ns) { clock_.advance_to(now_ns, timing()); }
    uint64_t frames() const { return clock_.frames(); }
    uint64_t next_frame_ns() const { return clock_.next_frame_ns(timing()); }
    BeamPosition beam() const { return clock_.position(timing()); }

  private:
    RasterClock clock_;
};

} // namespace sim
