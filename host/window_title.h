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
    // would hold at 0465h/0466h, and the facts hold those copies.
    bool registers_from_bios = false;
    bool cga_shown = false;            // a CGA's monitor is shown: the title names 3D8h and 3D9h
    int mda_mode_control = -1;         // 3B8h where an MDA's monitor is shown, else -1
    std::vector<std::string> monitors; // left to right: "CGA RGBI", "CGA composite", "MDA mono" ...
    double frame_hz = 0;               // frame rate of the adapter showing the BIOS mode
};

// `cga_monitor` is what the window shows of the CGA (the other adapters have
// one monitor each).
ScreenFacts screen_facts(sim::Machine &machine,
                         sim::CgaMonitor cga_monitor = sim::CgaMonitor::Rgbi);

// What the window itself is doing, for the title.
struct WindowMarks {
    double recording_seconds = -1; // the running recording's length so far; -1 for none
    bool paused = false;
    bool dots_lost = false; // the window is too small to show every dot
};

// "tavir - cga - mode 04h - 3D8h 0Ah 3D9h 30h - CGA RGBI - 59.92 Hz", and
// " - NOTE" after it when a note is given (what a window key just did). A
// recording puts a red mark and its time first; a pause, and a window too
// small for every dot, are said before the note.
std::string format_title(const std::string &program, const ScreenFacts &facts,
                         const std::string &note = "", const WindowMarks &marks = {});

} // namespace frontend
