// The settings file, $XDG_CONFIG_HOME/tavir/tavir.conf (~/.config/tavir/ when
// XDG_CONFIG_HOME is not set): long options one a line ("--phosphor amber" or
// "--phosphor=amber"), '#' at the start of a word making the rest of its line
// a comment, read before the command line, which has the last word.
// --no-config on the command line leaves it unread. Only the options the
// option table marks settable may stand there: the machine, the monitors and
// the window's looks, never an output or a key script.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace frontend {

// The settings file's path; "" when neither XDG_CONFIG_HOME nor HOME is set.
std::string settings_path();

// One option of the file: the line it stands on, its name and its value
// ("" and has_value false for an option without one).
struct Setting {
    long line = 0;
    std::string name;
    std::string value;
    bool has_value = false;
};

// The options of the file at `path`, none when there is no file there.
// Throws RunnerError naming the file and line for an unreadable file, a line
// that is no long option, or an option that may not be set there.
std::vector<Setting> read_settings(const std::string &path);

// Writes each (option, value) pair into the settings file (value "" for an
// option without one), in place of that option's lines, keeping every other
// line and comment as it is; makes the file and its folder when missing. The
// file is replaced whole or not at all. Returns "" or why it was not written.
// For the window's key that saves its choices.
std::string save_settings(const std::vector<std::pair<std::string, std::string>> &settings,
                          const std::string &path = settings_path());

} // namespace frontend
