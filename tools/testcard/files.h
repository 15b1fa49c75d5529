// Whole-file writes that leave either the old file or the complete new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testcard {

// Writes into a temporary file next to `path`, then renames it over `path`.
// `fill` writes the contents to the open file and returns false on failure.
// Throws std::runtime_error naming the path when anything fails.
void write_atomically(const std::filesystem::path &path,
                      const std::function<bool(std::FILE *)> &fill);

void write_bytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

} // namespace testcard
