// The window's title: what the monitors show, in the words an emulator's
// title bar uses. Facts are read from the machine; the text is made from
// them alone, so that it can be checked without a window.
#pragma once

#include <string>
#include <vector>

#include "sim/machine.h"
#include "sim/monitor/colour_monitor.h"

namespace frontend {

struct ScreenFacts {
    std::string machine;  // the preset's name: cga, cga+mda, vga ...
    int bios_mode = 0;    // the mode byte at 0449h
    int mode_control = 0; // 3D8h
    int colour_select = 0;
    // The EGA and VGA have no 3D8h/3D9h registers; the BIOS keeps what a CGA
    // would hold at 0465h/0466h, and the title shows those copies.
    bool registers_from_bios = false;
    std::vector<std::string> monitors; // left to right: "CGA RGBI", "CGA composite", "MDA mono" ...
    double frame_hz = 0;               // frame rate of the adapter showing the BIOS mode
};

// `cga_monitor` is what the window shows of the CGA (the other adapters have
// one monitor each).
ScreenFacts screen_facts(sim::Machine &machine,
                         sim::CgaMonitor cga_monitor = sim::CgaMonitor::Rgbi);

// "tavir - cga - mode 04h - 3D8h 0Ah 3D9h 30h - CGA RGBI - 59.92 Hz"
std::string format_title(const std::string &program, const ScreenFacts &facts);

} // namespace frontend
