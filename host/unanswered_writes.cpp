#include "host/unanswered_writes.h"

#include <cctype>

#include "host/formatted.h"

namespace frontend {

std::string unanswered_writes_message(const std::string &program_name, const sim::Machine &machine,
                                      const std::string &preset) {
    std::string windows;
    for (const auto &window : machine.unanswered_video_writes())
        windows += (windows.empty() ? "" : ", ") +
                   formatted("%llu to %05Xh-%05Xh", static_cast<unsigned long long>(window.writes),
                             window.first, window.last);
    if (windows.empty())
        return "";
    std::string machine_name = preset;
    for (char &c : machine_name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return program_name + ": writes to a video window no adapter of the " + machine_name +
           " machine answers: " + windows;
}

} // namespace frontend
