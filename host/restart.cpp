#include "host/restart.h"

#include <algorithm>

namespace frontend {

Options restart_options(const Options &options, const std::string &machine, bool drop_cga_options) {
    Options next = options;
    next.machine.preset = machine;
    if (drop_cga_options) {
        sim::MonitorOptions plain;
        next.monitors.cga = plain.cga;
        next.monitors.composite = plain.composite;
        next.composite_option.clear();
    }
    return next;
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
