// The window's restart keys: the program ends and starts again in the same
// process and the same window, its data put back as they were at start
// (platform/host/program_data.h), on the same machine or on the next preset.
#pragma once

#include <string>
#include <vector>

#include "host/options.h"

namespace frontend {

// The options of a run on `machine` after one with `options`: everything
// kept, the key script and the files read for it included, but the CGA's
// monitor options (--monitor, --composite-*) dropped when `drop_cga_options`,
// as a machine without a CGA refuses them.
Options restart_options(const Options &options, const std::string &machine, bool drop_cga_options);

// The preset after `current` in `presets` (round to the first) for which
// `possible` holds, or `current` when none other does.
std::string next_preset(const std::string &current, const std::vector<std::string> &presets,
                        bool (*possible)(const std::string &, const void *), const void *context);

} // namespace frontend
