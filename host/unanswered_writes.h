// The line that says a program wrote where no adapter of the machine
// answers: a program drawing for an adapter the machine lacks shows nothing,
// and this says why. Shared by the runner (at the end of a run) and the page
// (under the picture, as the writes come).
#pragma once

#include <string>

#include "sim/machine.h"

namespace frontend {

// "tavir: writes to a video window no adapter of the cga machine answers:
// 16000 to B0000h-B7FFFh", or empty when every write was answered.
std::string unanswered_writes_message(const std::string &program_name, const sim::Machine &machine,
                                      const std::string &preset);

} // namespace frontend
