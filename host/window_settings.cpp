#include "host/window_settings.h"

#include "host/composite_controls.h"

namespace frontend {
namespace {

const char *phosphor_name(sim::Phosphor phosphor) {
    switch (phosphor) {
    case sim::Phosphor::Amber:
        return "amber";
    case sim::Phosphor::White:
        return "white";
    case sim::Phosphor::Green:
        break;
    }
    return "green";
}

} // namespace

std::vector<std::pair<std::string, std::string>> window_choices(const WindowOptions &options,
                                                                bool has_cga) {
    std::vector<std::pair<std::string, std::string>> choices = {
        {"--phosphor", phosphor_name(options.monitors.phosphor)},
        {"--scale", std::to_string(options.scale)},
    };
    if (!has_cga)
        return choices;
    choices.push_back({"--monitor", sim::monitor_name(options.monitors.cga)});
    for (const CompositeControl &c : composite_controls())
        choices.push_back({c.option, shown_value(options.monitors.composite.*c.member)});
    return choices;
}

} // namespace frontend
