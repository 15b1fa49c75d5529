// The files a run will write, named on the command line and in the key script,
// checked all together before the run starts, so that a run refused for one
// of them leaves nothing behind and never replaces what is not a file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace frontend {

// What an output holds, which its name's extension, if it has one of the
// kinds', must say.
enum class OutputKind { Any, Png, Gif, Json };

struct NamedPath {
    std::string path;
    std::string named_by;         // how the user named it: "--dump", "shot: in the key script"
    bool standard_output = false; // the run's standard output ("-", /dev/stdout), path unused
    OutputKind kind = OutputKind::Any;
};

// Whether a path is a spelling of the process's own standard output
// (/dev/stdout, /dev/fd/1, /proc/self/fd/1), written there as "-" is.
bool names_standard_output(const std::string &path);

// How an output is named in a message: its path, or "standard output".
std::string shown_output(const NamedPath &output);

// The path a symbolic link leads to, followed link by link whether or not
// its end exists (a dangling link's target is made, as a shell's > makes
// it); the path itself when it is no link.
std::string followed_path(const std::string &path);

// Empty when every output may be written; else one line saying why not: a
// name whose extension is another kind's, a folder, or anything else that is
// neither a file, a character device nor a FIFO (those two are written in
// place, never replaced), a file or device that cannot be written, a name too
// long for its folder, or one file named twice however it is spelled (for two
// outputs, or as an input too; standard output by any of its names; a
// symbolic link and its target).
// Whether its folder takes a new file shows when the run reserves it
// (RunOutputs::reserve).
std::string check_output_paths(const std::vector<NamedPath> &outputs,
                               const std::vector<NamedPath> &inputs);

// Text from the user as it can be shown inside a one-line message: control
// bytes, NUL included, as \xNN, and no more than max_shown_chars characters
// of it, the cut said ("... (cut: 20000000 bytes in all)").
constexpr size_t max_shown_chars = 160;
std::string shown(const std::string &text);

} // namespace frontend
