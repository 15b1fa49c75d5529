// The window's own keys, which never reach the program: F12 and Ctrl+F5
// take a screenshot, Ctrl+F6 starts or stops a recording, Alt+Enter toggles
// full screen, F11 changes the CGA's monitor (rgbi -> composite -> both). F11 is free to take:
// neither program gives it a meaning, and the PC's and XT's keyboards have no such key.
#pragma once

#include <functional>
#include <string>

#include "host/window.h"

namespace frontend {

enum class WindowCommand { None, Screenshot, ToggleFullScreen, NextMonitor, Record };

WindowCommand window_command(const HostKeyPress &press);

// The first free "PROGRAM-NNNN.png" (from 0001) for which `exists` is false.
std::string next_screenshot_name(const std::string &program,
                                 const std::function<bool(const std::string &)> &exists);

} // namespace frontend
