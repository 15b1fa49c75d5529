// The machines that can be built: which adapters each has, and the devices
// the plane-probe option adds.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "sim/machine.h"

namespace sim {

namespace {

const std::vector<std::string> &preset_list() {
    static const std::vector<std::string> names = {"cga", "mda", "cga+mda",
                                                   "ega", "vga", "cga-planes"};
    return names;
}

// A device at port 37Ah that is not the plane hardware: it reads one value
// and takes no writes.
class FixedPort : public BusDevice {
  public:
    explicit FixedPort(uint8_t value) : value_(value) {}
    bool port_read(uint16_t, uint8_t &value) override {
        value = value_;
        return true;
    }
    void port_write(uint16_t, uint8_t) override {}
    bool memory_read(uint32_t, uint8_t &) const override { return false; }
    bool memory_write(uint32_t, uint8_t) override { return false; }

  private:
    uint8_t value_;
};

constexpr uint16_t kPlaneStatusPort = 0x37A;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string listed_presets() {
    std::string out;
    for (const auto &name : preset_list())
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

} // namespace

std::vector<std::string> Machine::preset_names() {
    return preset_list();
}

void Machine::build_devices() {
    const MachineOptions &options = options_;
    std::string preset = lower(options.preset);
    if (preset == "cga" || preset == "cga+mda" || preset == "cga-planes")
        cga_ = std::make_unique<CgaAdapter>(preset == "cga-planes");
    if (preset == "mda" || preset == "cga+mda")
        mda_ = std::make_unique<MdaAdapter>();
    if (preset == "ega" || preset == "vga")
        ega_vga_ = std::make_unique<EgaVgaAdapter>(preset == "vga");
    if (!cga_ && !mda_ && !ega_vga_)
        throw std::invalid_argument("unknown machine preset '" + options.preset +
                                    "'; the presets are: " + listed_presets());
    if (cga_)
        adapters_[adapter_count_++] = cga_.get();
    if (ega_vga_)
        adapters_[adapter_count_++] = ega_vga_.get();
    if (mda_)
        adapters_[adapter_count_++] = mda_.get();

    // Port 37Ah reads with bit 5 clear when the option asks for it: on the
    // plane hardware itself, or from a device of its own elsewhere. A value
    // given outright replaces what either reads.
    bool bit5_clear = options.plane_probe == PlaneProbeAnswer::PortBit5Clear;
    bool has_planes = cga_ && cga_->state().has_planes;
    if (options.plane_status_value > 0xFF)
        throw std::invalid_argument("port 37Ah reads a byte, 0 to 255");
    uint8_t given = static_cast<uint8_t>(options.plane_status_value);
    if (has_planes && (bit5_clear || options.plane_status_value >= 0))
        cga_->set_plane_status(options.plane_status_value >= 0 ? given : 0x1F);
    if (!has_planes && bit5_clear) {
        plane_status_stand_in_ =
            std::make_unique<FixedPort>(options.plane_status_value >= 0 ? given : 0x1F);
        bus_.map_ports(kPlaneStatusPort, kPlaneStatusPort, plane_status_stand_in_.get());
    }
}

} // namespace sim
