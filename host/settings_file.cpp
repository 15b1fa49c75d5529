#include "host/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "host/option_table.h"
#include "host/options.h"
#include "host/output_paths.h"
#include "host/suggestion.h"

namespace frontend {
namespace {

// A line without its comment and the blanks around it.
std::string content(const std::string &line) {
    std::string text;
    bool word_start = true;
    for (char c : line) {
        if (c == '#' && word_start)
            break;
        word_start = c == ' ' || c == '\t';
        text += c;
    }
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The option a line sets, or "" for a line of no option.
std::string option_of(const std::string &line) {
    std::string text = content(line);
    return text.substr(0, text.find_first_of(" \t="));
}

} // namespace

std::string settings_path() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::string(config) + "/tavir/tavir.conf";
    const char *home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/tavir/tavir.conf";
    return "";
}

std::vector<Setting> read_settings(const std::string &path) {
    std::vector<Setting> settings;
    if (path.empty())
        return settings;
    std::ifstream in(path);
    if (!in) {
        if (errno == ENOENT)
            return settings;
        throw RunnerError("cannot read the settings file " + shown(path) + ": " +
                          std::strerror(errno) + " (--no-config leaves it unread)");
    }
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        std::string text = content(line);
        if (text.empty())
            continue;
        std::string where = shown(path) + ", line " + std::to_string(number) + ": ";
        Setting setting;
        setting.line = number;
        size_t end = text.find_first_of(" \t=");
        setting.name = text.substr(0, end);
        if (end != std::string::npos) {
            setting.value = content(text.substr(end + 1));
            setting.has_value = true;
        }
        if (setting.name.rfind("--", 0) != 0)
            throw RunnerError(where + "'" + shown(setting.name) +
                              "' is no long option (--phosphor amber, one a line)");
        const OptionSpec *row = find_option(setting.name);
        if (!row)
            throw RunnerError(where + "unknown option " + shown(setting.name) +
                              did_you_mean(setting.name, settable_option_names()));
        if (!row->settable)
            throw RunnerError(where + setting.name +
                              " is for the command line only; the settings file takes " +
                              join(settable_option_names()));
        if (row->kind != ValueKind::None && row->kind != ValueKind::Optional &&
            setting.value.empty())
            throw RunnerError(where + setting.name + " needs a value");
        settings.push_back(setting);
    }
    if (in.bad())
        throw RunnerError("cannot read the settings file " + shown(path) + ": " +
                          std::strerror(errno));
    return settings;
}

std::string save_settings(const std::vector<std::pair<std::string, std::string>> &settings,
                          const std::string &path) {
    if (path.empty())
        return "no settings file: neither XDG_CONFIG_HOME nor HOME is set";
    for (const auto &[name, value] : settings) {
        const OptionSpec *row = find_option(name);
        if (!row || !row->settable)
            return name + " is not an option the settings file takes";
    }
    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    // Each option's first line is replaced and its other lines dropped, so
    // the file keeps its order; options it did not hold go at its end.
    std::vector<bool> written(settings.size(), false);
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        std::string option = option_of(line);
        size_t k = 0;
        while (k < settings.size() && settings[k].first != option)
            ++k;
        if (k == settings.size()) {
            out.push_back(line);
            continue;
        }
        if (!written[k])
            out.push_back(settings[k].first +
                          (settings[k].second.empty() ? "" : " " + settings[k].second));
        written[k] = true;
    }
    for (size_t k = 0; k < settings.size(); ++k)
        if (!written[k])
            out.push_back(settings[k].first +
                          (settings[k].second.empty() ? "" : " " + settings[k].second));
    std::filesystem::path file(path);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return "cannot make the folder " + file.parent_path().string() + ": " + error.message();
    std::string temp = path + ".tmp-" + std::to_string(getpid());
    {
        std::ofstream f(temp, std::ios::trunc);
        for (const std::string &line : out)
            f << line << "\n";
        f.close();
        if (!f) {
            std::remove(temp.c_str());
            return "cannot write " + temp;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string cause = std::strerror(errno);
        std::remove(temp.c_str());
        return "cannot replace " + path + ": " + cause;
    }
    return "";
}

} // namespace frontend
