// The window's key that keeps its choices (Ctrl+F11): the CGA's monitor,
// the phosphor, the scale and the composite controls as they are now, as
// the settings file's lines, so that the next run opens with them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/window.h"

namespace frontend {

// (option, value) pairs for save_settings(); the CGA's monitor and its
// composite controls only where the machine has a CGA to show them.
std::vector<std::pair<std::string, std::string>> window_choices(const WindowOptions &options,
                                                                bool has_cga);

} // namespace frontend
