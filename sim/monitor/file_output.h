// Output files that appear complete or not at all: written under a temporary
// name in the same folder and renamed into place at the end.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace sim {

// Opens a temporary file beside path, lets fill write it, and renames it to
// path. False, with nothing left behind, when any step fails.
bool write_whole_file(const std::string &path, const std::function<bool(std::FILE *)> &fill);

bool write_whole_file(const std::string &path, const std::string &text);

} // namespace sim
