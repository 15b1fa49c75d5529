// The machines that can be built: which adapters each has, and the devices
// the plane-probe option adds.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "sim/pc.h"

namespace sim {

const std::vector<std::string> &preset_list() {
    static const std::vector<std::string> names = {"cga", "mda", "cga+mda",
                                                   "ega", "vga", "cga-planes"};
    return names;
}

namespace {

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

Pc::Pc(const MachineOptions &machine_options) : options(machine_options), ram_(kMemorySize, 0) {
    std::string preset = lower(options.preset);
    if (preset == "cga" || preset == "cga+mda" || preset == "cga-planes")
        cga = std::make_unique<CgaAdapter>(preset == "cga-planes");
    if (preset == "mda" || preset == "cga+mda")
        mda = std::make_unique<MdaAdapter>();
    if (preset == "ega" || preset == "vga")
        ega_vga = std::make_unique<EgaVgaAdapter>(preset == "vga");
    if (!cga && !mda && !ega_vga)
        throw std::invalid_argument("unknown machine preset '" + options.preset +
                                    "'; the presets are: " + listed_presets());

    // Port 37Ah reads with bit 5 clear when the option asks for it: on the
    // plane hardware itself, or from a device of its own elsewhere. A value
    // given outright replaces what either reads.
    bool bit5_clear = options.plane_probe == PlaneProbeAnswer::PortBit5Clear;
    bool has_planes = cga && cga->state().has_planes;
    if (options.plane_status_value > 0xFF)
        throw std::invalid_argument("port 37Ah reads a byte, 0 to 255");
    uint8_t given = static_cast<uint8_t>(options.plane_status_value);
    if (has_planes && (bit5_clear || options.plane_status_value >= 0))
        cga->set_plane_status(options.plane_status_value >= 0 ? given : 0x1F);
    if (!has_planes && bit5_clear) {
        has_plane_status_port = true;
        if (options.plane_status_value >= 0)
            plane_status_value = given;
    }
}

} // namespace sim
