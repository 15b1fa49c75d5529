// Key scripts read from a file, a device, a pipe or standard input, and the
// one line that says why a script is refused.
#pragma once

#include <string>

#include "host/key_script.h"

namespace frontend {

// The key file `path` ("-" for standard input) read in pieces into the
// script and no further than the script's bounds, so /dev/zero or an endless
// pipe is refused as soon as the script is over them. A restart keeps the
// script read, never reading the file again. Throws RunnerError.
void read_key_file(const std::string &path, KeyScriptReader &keys);

// Why the key script is refused, as the one line the run ends with; `source`
// names where it came from ("" for --keys).
std::string script_refusal(const ScriptParse &script, const std::string &source);

} // namespace frontend
