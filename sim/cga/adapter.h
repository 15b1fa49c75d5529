// The IBM Color Graphics Adapter, optionally with the extended plane hardware.
#pragma once

#include "sim/cga/state.h"
#include "sim/video_adapter.h"

namespace sim {

class CgaAdapter : public VideoAdapter {
  public:
    explicit CgaAdapter(bool with_planes);

    void attach(Bus &bus) override;
    bool port_read(uint16_t port, uint8_t &value) override;
    void port_write(uint16_t port, uint8_t value) override;
    bool memory_read(uint32_t linear, uint8_t &value) const override;
    bool memory_write(uint32_t linear, uint8_t value) override;
    RasterTiming timing() const override;

    const CgaState &state() const { return state_; }
    // What port 37Ah answers (plane hardware only).
    void set_plane_status(uint8_t value) { state_.plane_status_port = value; }

  private:
    void write_mode_control(uint8_t value);
    uint8_t status() const;

    CgaState state_;
};

} // namespace sim
