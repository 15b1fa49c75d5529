// The SDL2 window: shows the machine's monitors and feeds real key presses
// to the DOS console while the program waits for a key. Builds without SDL2
// have the same functions; they report no window and do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/machine.h"
#include "sim/monitor/colour_monitor.h"

namespace frontend {

// Whether a window can be opened: a display is named in the environment and
// SDL's video system starts on a real (not dummy) driver.
bool window_available();

struct WindowOptions {
    bool smooth = false;          // fill the window, not whole multiples of the scan lines
    sim::MonitorOptions monitors; // the CGA's monitor at first, and the composite controls
};

// Opens the window and makes the machine's key waits show the monitors
// (side by side when there are two, each on a 4:3 screen) and wait for a
// key, advancing machine time at 60 frames a second meanwhile so blinking
// shows. The title tells the machine, the BIOS mode, 3D8h/3D9h, the monitors
// and the frame rate as they change; F12 or Ctrl+F5 writes a screenshot to
// the current folder, Alt+Enter toggles full screen, F11 steps the CGA's
// monitor from RGBI to composite to both side by side and back. Closing the window
// makes the waits return without a key, which ends the run. `program` names
// the title and the screenshots.
void attach_window(sim::Machine &machine, const char *program, const WindowOptions &options = {});

// Closes the window; later key waits of an attached machine return without
// a key.
void detach_window();

// A key as the host keyboard reports it, before DOS sees it.
enum class HostKey {
    Character, // `character`: the key's unshifted US-layout character
    Enter,
    Escape,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct HostKeyPress {
    HostKey key = HostKey::Character;
    char character = 0;
    bool shift = false, ctrl = false, alt = false;
};

// The bytes the DOS console delivers for a key press (an extended key as 00h
// and its scan code); empty for a key DOS gives nothing for.
std::vector<uint8_t> console_bytes(const HostKeyPress &press);

} // namespace frontend
