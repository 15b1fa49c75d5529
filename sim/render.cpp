// The monitors of a machine, and pictures combined for the screen.
#include <algorithm>
#include <cstring>

#include "sim/render.h"

namespace sim {

std::vector<Picture> render_monitors(const Machine &machine) {
    std::vector<Picture> pictures;
    uint64_t frame = machine.colour_frame_number();
    if (const CgaState *cga = machine.cga())
        pictures.push_back(render_cga(*cga, frame));
    else if (const EgaVgaState *ega_vga = machine.ega_vga())
        pictures.push_back(render_ega_vga(*ega_vga, frame));
    if (const MdaState *mda = machine.mda())
        pictures.push_back(render_mda(*mda, machine.mda_frame_number()));
    return pictures;
}

Picture side_by_side(const std::vector<Picture> &pictures) {
    Picture out;
    for (const Picture &p : pictures) {
        out.width += p.width;
        out.height = std::max(out.height, p.height);
    }
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    int left = 0;
    for (const Picture &p : pictures) {
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&out.rgb[(static_cast<size_t>(y) * out.width + left) * 3],
                        &p.rgb[static_cast<size_t>(y) * p.width * 3],
                        static_cast<size_t>(p.width) * 3);
        left += p.width;
    }
    return out;
}

} // namespace sim
