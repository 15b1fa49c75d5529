// The window's own keys, which never reach the program. The programs use
// F1-F10 and the plain keys, so the window takes F11, F12, Alt+Enter and
// Ctrl with a function key; neither program gives those a meaning, and the
// PC's and XT's keyboards have no F11 or F12.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "host/window.h"

namespace frontend {

enum class WindowCommand {
    None,
    Screenshot,        // F12, Ctrl+F5
    ToggleFullScreen,  // Alt+Enter
    NextMonitor,       // F11: rgbi -> composite -> both
    ToggleKeyList,     // Ctrl+F1: the list of these keys over the picture
    Restart,           // Ctrl+F2: the program again on a fresh machine
    RestartNextPreset, // Ctrl+F3: the same on the next machine preset
    CopyText,          // Ctrl+F4: the text screen to the clipboard
    Recording,         // Ctrl+F6: start or stop a recording
    NextControl,       // Ctrl+F7: the next composite control
    LowerControl,      // Ctrl+F8
    RaiseControl,      // Ctrl+F9
    Pause,             // Pause: machine time stops; a key then steps one frame
    SaveChoices,       // Ctrl+F11: monitor, phosphor, scale, controls to the settings file
};

WindowCommand window_command(const HostKeyPress &press);

// The keys as --help, the manual pages and the window's key list name them.
struct WindowKeyHelp {
    const char *keys; // "Ctrl+F8, Ctrl+F9"
    const char *does; // "lower or raise that control"
};
std::span<const WindowKeyHelp> window_key_help();

// What a key does, with the program's own name in the files it names
// (PROGRAM-0001.png is tavir-0001.png for tavir).
std::string window_key_does(const WindowKeyHelp &key, const std::string &program);

// The folder the window writes its files to (--output-dir); "" for the
// current folder.
void set_window_files_folder(const std::string &folder);
// `name` in that folder.
std::string in_window_files_folder(const std::string &name);

// The first free "PROGRAM-NNNN.EXT" (from 0001), in the window's folder, for
// which `exists` is false: the window's screenshots (".png") and recordings
// (".gif").
std::string next_numbered_name(const std::string &program, const char *extension,
                               const std::function<bool(const std::string &)> &exists);

inline std::string next_screenshot_name(const std::string &program,
                                        const std::function<bool(const std::string &)> &exists) {
    return next_numbered_name(program, ".png", exists);
}

} // namespace frontend
