#include "host/machine_list.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "host/formatted.h"
#include "host/window_title.h"
#include "sim/machine.h"
#include "sim/presets.h"

namespace frontend {
namespace {

// The BIOS modes a machine may start in: the CGA's, the MDA's and the VGA's
// 13h.
constexpr int kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x13};

std::string adapters(const sim::Preset &preset) {
    std::vector<std::string> names;
    if (preset.cga)
        names.push_back(preset.plane_hardware ? "CGA compatible with 640x200 16-colour planes"
                                              : "IBM CGA (RGBI or composite monitor)");
    if (preset.mda)
        names.push_back("IBM MDA (monochrome 5151)");
    if (preset.vga)
        names.push_back("VGA (colour monitor)");
    else if (preset.ega)
        names.push_back("EGA (enhanced colour display)");
    std::string text;
    for (size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

std::string mode_name(int mode) {
    return mode < 10 ? std::to_string(mode) : formatted("%02Xh", mode);
}

// "modes 0-2, 4-6" or "mode 7".
std::string mode_list(const std::vector<int> &modes) {
    std::string text;
    for (size_t k = 0; k < modes.size(); ++k) {
        size_t last = k;
        while (last + 1 < modes.size() && modes[last + 1] == modes[last] + 1)
            ++last;
        text += (text.empty() ? "" : ", ") + mode_name(modes[k]);
        if (last > k)
            text += "-" + mode_name(modes[last]);
        k = last;
    }
    return (modes.size() == 1 ? "mode " : "modes ") + text;
}

} // namespace

std::string frame_rate_text(const std::string &preset, int mode) {
    sim::MachineOptions options;
    options.preset = preset;
    options.start_mode = mode;
    try {
        sim::Machine machine(options);
        return formatted("%.2f Hz", screen_facts(machine).frame_hz);
    } catch (const std::invalid_argument &) {
        return "";
    }
}

std::string machine_list_text() {
    std::string text;
    for (const std::string &name : sim::Machine::preset_names()) {
        const sim::Preset *preset = sim::find_preset(name);
        text += formatted("%-11s %s\n", name.c_str(), adapters(*preset).c_str());
        // The modes of one rate together: "modes 0-2 at 59.86 Hz".
        std::vector<std::pair<std::string, std::vector<int>>> rates;
        for (int mode : kModes) {
            std::string rate = frame_rate_text(name, mode);
            if (rate.empty())
                continue;
            auto same = rates.begin();
            while (same != rates.end() && same->first != rate)
                ++same;
            if (same == rates.end())
                rates.push_back({rate, {mode}});
            else
                same->second.push_back(mode);
        }
        std::string line;
        for (const auto &[rate, modes] : rates)
            line += (line.empty() ? "" : ", ") + mode_list(modes) + " at " + rate;
        text += "            " + line + "\n";
    }
    return text;
}

} // namespace frontend
