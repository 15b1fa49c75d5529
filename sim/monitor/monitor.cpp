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

namespace {

// A palette's colours as four bytes each, so that a dot is one store (the
// fourth byte is overwritten by the next dot).
struct PackedPalette {
    uint32_t colour[256];
    // For palettes of 16 colours or fewer: two dots (index a * 16 + b) as six
    // bytes, so that four dots take two lookups and two stores.
    uint64_t pair[256];
    explicit PackedPalette(PaletteKind kind) {
        const Rgb *palette = palette_table(kind);
        for (int i = 0; i < 256; ++i)
            colour[i] =
                uint32_t(palette[i].r) | uint32_t(palette[i].g) << 8 | uint32_t(palette[i].b) << 16;
        for (int i = 0; i < 256; ++i)
            pair[i] = uint64_t(colour[i >> 4]) | uint64_t(colour[i & 15]) << 24;
    }
};

const PackedPalette &packed_palette(PaletteKind kind) {
    static const PackedPalette palettes[3] = {PackedPalette(PaletteKind::Rgbi),
                                              PackedPalette(PaletteKind::VgaDefault),
                                              PackedPalette(PaletteKind::Monochrome)};
    return palettes[static_cast<int>(kind)];
}

void convert_row_256(const uint8_t *dots, int width, const PackedPalette &p, uint8_t *rgb) {
    int x = 0;
    for (; x + 4 <= width; x += 4, rgb += 12) {
        uint32_t c0 = p.colour[dots[x]], c1 = p.colour[dots[x + 1]];
        uint32_t c2 = p.colour[dots[x + 2]], c3 = p.colour[dots[x + 3]];
        uint32_t w0 = c0 | c1 << 24, w1 = c1 >> 8 | c2 << 16, w2 = c2 >> 16 | c3 << 8;
        std::memcpy(rgb, &w0, 4);
        std::memcpy(rgb + 4, &w1, 4);
        std::memcpy(rgb + 8, &w2, 4);
    }
    for (; x < width; ++x, rgb += 3)
        std::memcpy(rgb, &p.colour[dots[x]], 3);
}

void convert_row_16(const uint8_t *dots, int width, const PackedPalette &p, uint8_t *rgb) {
    int x = 0;
    for (; x + 4 <= width; x += 4, rgb += 12) {
        uint64_t q0 = p.pair[(dots[x] & 15) << 4 | (dots[x + 1] & 15)];
        uint64_t q1 = p.pair[(dots[x + 2] & 15) << 4 | (dots[x + 3] & 15)];
        uint64_t head = q0 | q1 << 48;
        uint32_t tail = uint32_t(q1 >> 16);
        std::memcpy(rgb, &head, 8);
        std::memcpy(rgb + 8, &tail, 4);
    }
    for (; x < width; ++x, rgb += 3)
        std::memcpy(rgb, &p.colour[dots[x]], 3);
}

} // namespace

void to_picture(const IndexedFrame &frame, Picture &out) {
    out.width = frame.width;
    out.height = frame.height * frame.line_repeat;
    size_t row_bytes = static_cast<size_t>(out.width) * 3;
    out.rgb.resize(row_bytes * out.height);
    const PackedPalette &palette = packed_palette(frame.palette);
    bool small = frame.palette != PaletteKind::VgaDefault;
    for (int y = 0; y < frame.height; ++y) {
        uint8_t *first = out.rgb.data() + row_bytes * (static_cast<size_t>(y) * frame.line_repeat);
        if (small)
            convert_row_16(frame.row(y), frame.width, palette, first);
        else
            convert_row_256(frame.row(y), frame.width, palette, first);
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
