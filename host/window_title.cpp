#include "host/window_title.h"

#include <cstdio>

#include "sim/bios/data_area.h"
#include "sim/display.h"
#include "sim/machine.h"

namespace frontend {
namespace {

// The frame rate each adapter's own raster clock runs at: the machine's
// timing model, so the title agrees with what 3DAh and the blink show.
double frame_hz(const sim::VideoAdapter &adapter) {
    return 1e9 / double(adapter.timing().frame_ns());
}

const char *monitor_title(sim::MonitorKind monitor) {
    switch (monitor) {
    case sim::MonitorKind::CgaRgbi:
        return "CGA RGBI";
    case sim::MonitorKind::CgaComposite:
        return "CGA composite";
    case sim::MonitorKind::EgaColour:
        return "EGA colour";
    case sim::MonitorKind::VgaColour:
        return "VGA colour";
    case sim::MonitorKind::Mono:
        break;
    }
    return "MDA mono";
}

std::string hex_byte(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
    return text;
}

} // namespace

ScreenFacts screen_facts(sim::Machine &machine, sim::CgaMonitor cga_monitor) {
    ScreenFacts facts;
    facts.machine = machine.options().preset;
    facts.bios_mode = machine.read_memory(sim::bda::linear(sim::bda::kMode));
    sim::ShownRegisters registers;
    for (const sim::VideoAdapter *card : machine.video_cards())
        card->add_shown_registers(registers);
    if (registers.mode_control >= 0) {
        facts.mode_control = registers.mode_control;
        facts.colour_select = registers.colour_select;
    } else {
        facts.mode_control = machine.read_memory(sim::bda::linear(sim::bda::kModeControlCopy));
        facts.colour_select = machine.read_memory(sim::bda::linear(sim::bda::kColourSelectCopy));
        facts.registers_from_bios = true;
    }
    for (sim::ShownMonitor monitor : sim::shown_monitors(machine, cga_monitor)) {
        facts.monitors.push_back(monitor_title(monitor.kind));
        if (monitor.kind == sim::MonitorKind::CgaRgbi ||
            monitor.kind == sim::MonitorKind::CgaComposite)
            facts.cga_shown = registers.mode_control >= 0;
        if (monitor.kind == sim::MonitorKind::Mono)
            facts.mda_mode_control = registers.mono_mode_control;
    }
    facts.frame_hz = frame_hz(machine.main_adapter());
    return facts;
}

std::string format_title(const std::string &program, const ScreenFacts &facts,
                         const std::string &note, const WindowMarks &marks) {
    std::string title;
    if (marks.recording_seconds >= 0) {
        long seconds = static_cast<long>(marks.recording_seconds);
        char time[48];
        std::snprintf(time, sizeof time, "\xF0\x9F\x94\xB4 REC %ld:%02ld - ", seconds / 60,
                      seconds % 60); // U+1F534, the large red circle
        title = time;
    }
    title += program + " - " + facts.machine + " - mode " + hex_byte(facts.bios_mode);
    if (facts.cga_shown)
        title +=
            " - 3D8h " + hex_byte(facts.mode_control) + " 3D9h " + hex_byte(facts.colour_select);
    if (facts.mda_mode_control >= 0)
        title += " - 3B8h " + hex_byte(facts.mda_mode_control);
    std::string monitors;
    for (const std::string &monitor : facts.monitors)
        monitors.append(monitors.empty() ? "" : " + ").append(monitor);
    if (!monitors.empty())
        title += " - " + monitors;
    char rate[32];
    std::snprintf(rate, sizeof rate, " - %.2f Hz", facts.frame_hz);
    title += rate;
    if (marks.paused)
        title += " - paused";
    if (marks.dots_lost)
        title += " - the window is too small to show every dot";
    return note.empty() ? title : title + " - " + note;
}

} // namespace frontend
