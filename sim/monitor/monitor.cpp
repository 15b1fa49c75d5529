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
    // Each colour as four bytes, so that a dot is one store (the fourth byte
    // is overwritten by the next dot).
    const Rgb *palette = palette_table(frame.palette);
    uint32_t packed[256];
    for (int i = 0; i < 256; ++i)
        packed[i] =
            uint32_t(palette[i].r) | uint32_t(palette[i].g) << 8 | uint32_t(palette[i].b) << 16;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t *dots = frame.row(y);
        uint8_t *first = out.rgb.data() + row_bytes * (static_cast<size_t>(y) * frame.line_repeat);
        uint8_t *rgb = first;
        int x = 0;
        // Four dots in three 32-bit words.
        for (; x + 4 <= frame.width; x += 4, rgb += 12) {
            uint32_t c0 = packed[dots[x]], c1 = packed[dots[x + 1]];
            uint32_t c2 = packed[dots[x + 2]], c3 = packed[dots[x + 3]];
            uint32_t words[3] = {c0 | c1 << 24, c1 >> 8 | c2 << 16, c2 >> 16 | c3 << 8};
            std::memcpy(rgb, words, 12);
        }
        for (; x < frame.width; ++x, rgb += 3)
            std::memcpy(rgb, &packed[dots[x]], 3);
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
