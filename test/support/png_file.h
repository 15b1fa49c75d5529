// PNG files as the tests read them back: the pixels a screenshot holds,
// decoded with libpng, whatever way the runner stored them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows top to bottom
};

// The picture in the file; false (and `error` says why) when it cannot be
// read or is no PNG.
bool read_png(const std::filesystem::path &path, RgbImage &out, std::string &error);

} // namespace testing_support
