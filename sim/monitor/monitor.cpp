// The monitors of a machine, indexed frames turned into pictures, and
// pictures combined for the screen.
#include "sim/monitor/monitor.h"

#include <algorithm>
#include <cstring>

#include "sim/cga/scan.h"
#include "sim/ega_vga/scan.h"
#include "sim/machine.h"
#include "sim/mda/scan.h"

namespace sim {

void to_picture(const IndexedFrame &frame, Picture &out) {
    out.width = frame.width;
    out.height = frame.height * frame.line_repeat;
    size_t row_bytes = static_cast<size_t>(out.width) * 3;
    out.rgb.resize(row_bytes * out.height);
    const Rgb *palette = palette_table(frame.palette);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t *dots = frame.row(y);
        uint8_t *first = out.rgb.data() + row_bytes * (static_cast<size_t>(y) * frame.line_repeat);
        uint8_t *rgb = first;
        for (int x = 0; x < frame.width; ++x, rgb += 3) {
            const Rgb &c = palette[dots[x]];
            rgb[0] = c.r;
            rgb[1] = c.g;
            rgb[2] = c.b;
        }
        for (int k = 1; k < frame.line_repeat; ++k)
            std::memcpy(first + row_bytes * k, first, row_bytes);
    }
}

Picture to_picture(const IndexedFrame &frame) {
    Picture out;
    to_picture(frame, out);
    return out;
}

std::vector<IndexedFrame> scan_monitors(const Machine &machine) {
    std::vector<IndexedFrame> frames;
    uint64_t frame = machine.colour_frame_number();
    if (const CgaState *cga = machine.cga())
        frames.push_back(scan_cga(*cga, frame));
    else if (const EgaVgaState *ega_vga = machine.ega_vga())
        frames.push_back(scan_ega_vga(*ega_vga, frame));
    if (const MdaState *mda = machine.mda())
        frames.push_back(scan_mda(*mda, machine.mda_frame_number()));
    return frames;
}

std::vector<Picture> render_monitors(const Machine &machine) {
    std::vector<Picture> pictures;
    for (const IndexedFrame &frame : scan_monitors(machine))
        pictures.push_back(to_picture(frame));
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

Rgb pixel_at(const Picture &picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return {};
    size_t i = (static_cast<size_t>(y) * picture.width + x) * 3;
    return {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
}

} // namespace sim
