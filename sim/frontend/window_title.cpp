#include "sim/frontend/window_title.h"

#include <cstdio>

#include "sim/machine.h"

namespace frontend {
namespace {

// The frame rate each adapter's own raster clock runs at: the machine's
// timing model, so the title agrees with what 3DAh and the blink show.
double frame_hz(const sim::VideoAdapter &adapter) {
    return 1e9 / double(adapter.timing().frame_ns());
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
    facts.bios_mode = machine.read_memory(0x449);
    const sim::CgaState *cga = machine.cga();
    const sim::MdaState *mda = machine.mda();
    const sim::EgaVgaState *ega_vga = machine.ega_vga();
    if (cga) {
        facts.mode_control = cga->mode_control;
        facts.colour_select = cga->colour_select;
        if (cga_monitor != sim::CgaMonitor::Composite)
            facts.monitors.push_back("CGA RGBI");
        if (cga_monitor != sim::CgaMonitor::Rgbi)
            facts.monitors.push_back("CGA composite");
    } else {
        facts.mode_control = machine.read_memory(0x465);
        facts.colour_select = machine.read_memory(0x466);
        facts.registers_from_bios = true;
        if (ega_vga)
            facts.monitors.push_back(ega_vga->is_vga ? "VGA colour" : "EGA colour");
    }
    if (mda)
        facts.monitors.push_back("MDA mono");

    if (mda && (facts.bios_mode == 7 || (!cga && !ega_vga)))
        facts.frame_hz = frame_hz(*machine.mda_adapter());
    else if (cga)
        facts.frame_hz = frame_hz(*machine.cga_adapter());
    else if (ega_vga)
        facts.frame_hz = frame_hz(*machine.ega_vga_adapter());
    return facts;
}

std::string format_title(const std::string &program, const ScreenFacts &facts) {
    std::string title = program + " - " + facts.machine + " - mode " + hex_byte(facts.bios_mode);
    title += " - 3D8h " + hex_byte(facts.mode_control) + " 3D9h " + hex_byte(facts.colour_select);
    if (facts.registers_from_bios)
        title += " (BIOS copies)";
    std::string monitors;
    for (const std::string &monitor : facts.monitors)
        monitors.append(monitors.empty() ? "" : " + ").append(monitor);
    if (!monitors.empty())
        title += " - " + monitors;
    char rate[32];
    std::snprintf(rate, sizeof rate, " - %.2f Hz", facts.frame_hz);
    return title + rate;
}

} // namespace frontend
