// The monitor model's second stage: an adapter's indexed frame to the RGB
// picture the tube shows, through the monitor's palette, with its line
// doubling; and pictures side by side.
//
// Every picture is what the tube shows of one frame: the active area with the
// border (overscan) around it, at a fixed size per monitor kind, so that the
// same dot always lands on the same picture pixel. The pictures are not in
// square pixels: each monitor's whole picture fills a 4:3 screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/monitor/palettes.h"
#include "sim/video/indexed_frame.h"

namespace sim {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes, rows top to bottom
};

// The frame as its monitor shows it; `out` keeps its storage between frames.
// `phosphor` is the monochrome monitor's (it tints only an MDA's frame).
void to_picture(const IndexedFrame &frame, Picture &out, Phosphor phosphor = Phosphor::Green);
Picture to_picture(const IndexedFrame &frame, Phosphor phosphor = Phosphor::Green);

// The pictures side by side on a black ground, tops aligned.
Picture side_by_side(const std::vector<Picture> &pictures);

// Writes a PNG file; false when the file cannot be written.
bool write_png(const std::string &path, const Picture &picture);

// The bytes of that PNG file, for a caller that writes them itself; false
// for an empty picture or when memory runs out.
bool png_bytes(const Picture &picture, std::string &out);

// The colour of picture pixel (x, y); black outside the picture.
Rgb pixel_at(const Picture &picture, int x, int y);

// Picture sizes. Colour monitor: the 720x240 frame with each scan line shown
// twice; dot x of scan line y of the active area is picture pixel (40 + x,
// 40 + 2y) and (40 + x, 41 + 2y). Monochrome monitor: the frame as it is.
constexpr int kColourBorderDots = kColourFrame.origin_x;
constexpr int kColourBorderLines = kColourFrame.origin_y;
constexpr int kColourWidth = kColourFrame.width;                              // 720
constexpr int kColourHeight = kColourFrame.height * kColourFrame.line_repeat; // 480
constexpr int kMdaBorderDots = kMdaFrame.origin_x;
constexpr int kMdaBorderLines = kMdaFrame.origin_y;
constexpr int kMdaWidth = kMdaFrame.width;   // 752
constexpr int kMdaHeight = kMdaFrame.height; // 374

// The screen shape each picture fills on its monitor.
constexpr double kMonitorAspect = 4.0 / 3.0;

} // namespace sim
