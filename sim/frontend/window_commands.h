// The window's own keys, which never reach the program: F12 and Ctrl+F5
// take a screenshot, Alt+Enter toggles full screen.
#pragma once

#include <functional>
#include <string>

#include "sim/frontend/window.h"

namespace frontend {

enum class WindowCommand { None, Screenshot, ToggleFullScreen };

WindowCommand window_command(const HostKeyPress &press);

// The first free "PROGRAM-NNNN.png" (from 0001) for which `exists` is false.
std::string next_screenshot_name(const std::string &program,
                                 const std::function<bool(const std::string &)> &exists);

} // namespace frontend
