#include "host/window_commands.h"

#include <cstdio>

namespace frontend {

WindowCommand window_command(const HostKeyPress &p) {
    bool none = !p.shift && !p.ctrl && !p.alt;
    bool ctrl_only = p.ctrl && !p.shift && !p.alt;
    bool alt_only = p.alt && !p.shift && !p.ctrl;
    if ((p.key == HostKey::F12 && none) || (p.key == HostKey::F5 && ctrl_only))
        return WindowCommand::Screenshot;
    if (p.key == HostKey::Enter && alt_only)
        return WindowCommand::ToggleFullScreen;
    if (p.key == HostKey::F11 && none)
        return WindowCommand::NextMonitor;
    if (p.key == HostKey::F6 && ctrl_only)
        return WindowCommand::Record;
    return WindowCommand::None;
}

std::string next_screenshot_name(const std::string &program,
                                 const std::function<bool(const std::string &)> &exists) {
    for (int n = 1;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "-%04d.png", n);
        std::string name = program + number;
        if (!exists(name))
            return name;
    }
}

} // namespace frontend
