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
    if (p.key == HostKey::Pause)
        return WindowCommand::Pause;
    if (!ctrl_only)
        return WindowCommand::None;
    switch (p.key) {
    case HostKey::F1:
        return WindowCommand::ToggleKeyList;
    case HostKey::F2:
        return WindowCommand::Restart;
    case HostKey::F3:
        return WindowCommand::RestartNextPreset;
    case HostKey::F4:
        return WindowCommand::CopyText;
    case HostKey::F6:
        return WindowCommand::Recording;
    case HostKey::F7:
        return WindowCommand::NextControl;
    case HostKey::F8:
        return WindowCommand::LowerControl;
    case HostKey::F9:
        return WindowCommand::RaiseControl;
    case HostKey::F11:
        return WindowCommand::SaveChoices;
    default:
        return WindowCommand::None;
    }
}

std::span<const WindowKeyHelp> window_key_help() {
    static constexpr WindowKeyHelp kKeys[] = {
        {"Ctrl+F1", "this list of the window's keys, shown or hidden"},
        {"Ctrl+F2", "restart the program on a fresh machine, same options"},
        {"Ctrl+F3", "restart it on the next machine preset"},
        {"Ctrl+F4", "copy the text screen to the clipboard"},
        {"F12, Ctrl+F5", "picture of the monitors to PROGRAM-0001.png, ..."},
        {"Ctrl+F6", "start or stop a recording (PROGRAM-0001.gif, ...)"},
        {"Ctrl+F7", "next composite control: hue, saturation, contrast,"},
        {"", "brightness (where a CGA is shown)"},
        {"Ctrl+F8, Ctrl+F9", "lower or raise that control"},
        {"F11", "the CGA's monitor: RGBI, composite, both, and back"},
        {"Pause", "pause or go on; while paused a key steps one frame"},
        {"Ctrl+F11", "save monitor, phosphor, scale, controls to the settings"},
        {"Alt+Enter", "full screen on or off"},
    };
    return kKeys;
}

std::string window_key_does(const WindowKeyHelp &key, const std::string &program) {
    std::string text = key.does;
    for (size_t at; (at = text.find("PROGRAM")) != std::string::npos;)
        text.replace(at, 7, program);
    return text;
}

namespace {
std::string g_files_folder; // "" for the current folder
} // namespace

void set_window_files_folder(const std::string &folder) {
    g_files_folder = folder;
    if (!g_files_folder.empty() && g_files_folder.back() != '/')
        g_files_folder += '/';
}

std::string in_window_files_folder(const std::string &name) {
    return g_files_folder + name;
}

std::string next_numbered_name(const std::string &program, const char *extension,
                               const std::function<bool(const std::string &)> &exists) {
    for (int n = 1;; ++n) {
        char number[32];
        std::snprintf(number, sizeof number, "-%04d%s", n, extension);
        std::string name = in_window_files_folder(program + number);
        if (!exists(name))
            return name;
    }
}

} // namespace frontend
