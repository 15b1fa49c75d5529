// The window's restart keys: the program ends and the runner starts again
// as a new process image (the same executable, its module state new) with
// the same command line, or with the next machine preset in it.
#pragma once

#include <string>
#include <vector>

namespace frontend {

// The command line (without the program's name) for a run on `machine`:
// every --machine taken out and --machine=MACHINE put first; the CGA's
// monitor options (--monitor, --composite-*) taken out too when
// `drop_cga_options`, as a machine without a CGA refuses them. Where
// `key_files` names a file for the n-th --key-file, the new run reads that
// one instead (an empty name keeps the file given). Everything after -- is
// the program's and is kept as it is.
std::vector<std::string> restart_arguments(const std::vector<std::string> &arguments,
                                           const std::string &machine, bool drop_cga_options,
                                           const std::vector<std::string> &key_files = {});

// The preset after `current` in `presets` (round to the first) for which
// `possible` holds, or `current` when none other does.
std::string next_preset(const std::string &current, const std::vector<std::string> &presets,
                        bool (*possible)(const std::string &, const void *), const void *context);

} // namespace frontend
