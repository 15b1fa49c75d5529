// The files a run will write, named on the command line and in the key script,
// checked all together before the run starts, so that a run refused for one
// of them leaves nothing behind and never replaces what is not a file.
#pragma once

#include <string>
#include <vector>

namespace frontend {

struct NamedPath {
    std::string path;
    std::string named_by; // how the user named it: "--dump", "shot: in the key script"
};

// Empty when every output can be written; else one line saying why not: a
// folder, device or FIFO where a file would go, a folder that cannot be
// written, or one file named twice (for two outputs, or as an input too).
std::string check_output_paths(const std::vector<NamedPath> &outputs,
                               const std::vector<NamedPath> &inputs);

// Text from the user as it can be shown inside a one-line message: control
// bytes, NUL included, as \xNN.
std::string shown(const std::string &text);

} // namespace frontend
