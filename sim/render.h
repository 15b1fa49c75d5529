// The monitor model: turns adapter state into the picture a monitor shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/machine.h"

namespace sim {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes, rows top to bottom
};

// One picture per monitor of the machine, left to right: the colour monitor
// (CGA, EGA or VGA) first, then the monochrome one.
std::vector<Picture> render_monitors(const Machine &machine);

// The pictures side by side on a black ground, tops aligned.
Picture side_by_side(const std::vector<Picture> &pictures);

// Writes a PNG file; false when the file cannot be written.
bool write_png(const std::string &path, const Picture &picture);

} // namespace sim
