// The IBM Monochrome Display Adapter (its printer port is not modelled).
#pragma once

#include "sim/mda/state.h"
#include "sim/video_adapter.h"

namespace sim {

class MdaAdapter : public VideoAdapter {
  public:
    void attach(Bus &bus) override;
    bool port_read(uint16_t port, uint8_t &value) override;
    void port_write(uint16_t port, uint8_t value) override;
    bool memory_read(uint32_t linear, uint8_t &value) const override;
    bool memory_write(uint32_t linear, uint8_t value) override;
    RasterTiming timing() const override;

    const MdaState &state() const { return state_; }

  private:
    uint8_t status() const;

    MdaState state_;
};

} // namespace sim
