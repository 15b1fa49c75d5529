// An EGA or VGA with a colour monitor, at the level of the BIOS mode it is in.
#pragma once

#include "sim/adapter_state.h"
#include "sim/video_adapter.h"

namespace sim {

class EgaVgaAdapter : public VideoAdapter {
  public:
    explicit EgaVgaAdapter(bool is_vga);

    bool port_in(uint16_t port, uint8_t &value) override;
    bool port_out(uint16_t port, uint8_t value) override;
    bool memory_read(uint32_t linear, uint8_t &value) const override;
    bool memory_write(uint32_t linear, uint8_t value) override;
    RasterTiming timing() const override;

    const EgaVgaState &state() const { return state_; }
    EgaVgaState &state() { return state_; }

    // The linear addresses the adapter decodes in its current mode.
    uint32_t window_start() const;
    uint32_t window_size() const;

  private:
    EgaVgaState state_;
};

} // namespace sim
