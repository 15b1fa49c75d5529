#include "host/restart.h"

#include <algorithm>

#include "host/options.h"

namespace frontend {
namespace {

bool is_cga_option(const std::string &name) {
    return name == "--monitor" || is_composite_option(name);
}

} // namespace

std::vector<std::string> restart_arguments(const std::vector<std::string> &arguments,
                                           const std::string &machine, bool drop_cga_options,
                                           const std::vector<std::string> &key_files) {
    std::vector<std::string> out = {"--machine=" + machine};
    size_t key_file = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &word = arguments[i];
        if (word == "--") {
            out.insert(out.end(), arguments.begin() + static_cast<long>(i), arguments.end());
            break;
        }
        std::string name = word.substr(0, word.find('='));
        if (name == "--key-file") {
            const std::string *instead = key_file < key_files.size() && !key_files[key_file].empty()
                                             ? &key_files[key_file]
                                             : nullptr;
            ++key_file;
            bool value_next = name == word && i + 1 < arguments.size();
            if (instead) {
                out.push_back("--key-file=" + *instead);
                i += value_next ? 1 : 0;
                continue;
            }
        }
        bool dropped = name == "--machine" || (drop_cga_options && is_cga_option(name));
        if (!dropped) {
            out.push_back(word);
            continue;
        }
        // A value as the next word (an option's value never starts with --).
        if (name == word && i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0)
            ++i;
    }
    return out;
}

std::string next_preset(const std::string &current, const std::vector<std::string> &presets,
                        bool (*possible)(const std::string &, const void *), const void *context) {
    auto at = std::find(presets.begin(), presets.end(), current);
    size_t start = at == presets.end() ? presets.size() - 1 : size_t(at - presets.begin());
    for (size_t k = 1; k < presets.size(); ++k) {
        const std::string &candidate = presets[(start + k) % presets.size()];
        if (candidate != current && possible(candidate, context))
            return candidate;
    }
    return current;
}

} // namespace frontend
