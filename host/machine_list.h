// What each machine preset is, in words, with the frame rates its adapters
// run at in each BIOS mode: --list-machines, and the manual pages' rates.
#pragma once

#include <string>

namespace frontend {

// "59.92 Hz": the rate of the adapter showing `mode` on `preset` when the
// machine starts in that mode; "" where the preset's BIOS has no such mode.
std::string frame_rate_text(const std::string &preset, int mode);

// One line for each preset: its name, its adapters and their modes' rates.
std::string machine_list_text();

} // namespace frontend
