// What the machine's buses see of a display adapter: the ports it decodes,
// the memory window it answers, and the beam its status port reports.
#pragma once

#include <cstdint>

#include "sim/raster_clock.h"

namespace sim {

class VideoAdapter {
  public:
    virtual ~VideoAdapter() = default;

    // False when the adapter does not decode the port.
    virtual bool port_in(uint16_t port, uint8_t &value) = 0;
    virtual bool port_out(uint16_t port, uint8_t value) = 0;
    // False when the linear address is outside the adapter's window.
    virtual bool memory_read(uint32_t linear, uint8_t &value) const = 0;
    virtual bool memory_write(uint32_t linear, uint8_t value) = 0;

    virtual RasterTiming timing() const = 0;

    void advance_to(uint64_t now_ns) { clock_.advance_to(now_ns, timing()); }
    uint64_t frames() const { return clock_.frames(); }
    BeamPosition beam() const { return clock_.position(timing()); }

  private:
    RasterClock clock_;
};

} // namespace sim
