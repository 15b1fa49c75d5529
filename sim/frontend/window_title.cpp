#include "sim/frontend/window_title.h"

#include <cstdio>

#include "sim/crtc_6845.h"

namespace frontend {
namespace {

// The adapters' dot clocks: the CGA's 14.318 MHz crystal, the MDA's
// 16.257 MHz oscillator.
constexpr double kCgaDotHz = 14318180.0;
constexpr double kMdaDotHz = 16257000.0;
// The EGA on a colour monitor runs the CGA's 262 lines of 63.7 us; the VGA
// double-scans to 449 lines of 31.8 us.
constexpr double kEgaFrameHz = 1e9 / (63695.0 * 262);
constexpr double kVgaFrameHz = 1e9 / (31778.0 * 449);

double crtc_frame_hz(const sim::CrtController &crtc, double dot_hz, int dots_per_char) {
    // Timing in whole nanoseconds would round a 60 Hz frame by a few ppm; the
    // registers give the frame exactly in character clocks.
    const auto &r = crtc.regs;
    double chars_per_line = r[0] + 1.0;
    double lines = (r[4] + 1.0) * (r[9] + 1.0) + r[5];
    return dot_hz / dots_per_char / (chars_per_line * lines);
}

std::string hex_byte(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
    return text;
}

} // namespace

ScreenFacts screen_facts(sim::Machine &machine) {
    ScreenFacts facts;
    facts.machine = machine.options().preset;
    facts.bios_mode = machine.read_memory(0x449);
    const sim::CgaState *cga = machine.cga();
    const sim::MdaState *mda = machine.mda();
    const sim::EgaVgaState *ega_vga = machine.ega_vga();
    if (cga) {
        facts.mode_control = cga->mode_control;
        facts.colour_select = cga->colour_select;
        facts.monitors.push_back("CGA colour");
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
        facts.frame_hz = crtc_frame_hz(mda->crtc, kMdaDotHz, 9);
    else if (cga)
        facts.frame_hz = crtc_frame_hz(cga->crtc, kCgaDotHz, (cga->mode_control & 0x01) ? 8 : 16);
    else if (ega_vga)
        facts.frame_hz = ega_vga->is_vga ? kVgaFrameHz : kEgaFrameHz;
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
