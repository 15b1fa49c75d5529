// The SDL2 window: shows the machine's monitors and feeds real key presses
// to the DOS console while the program waits for a key. Builds without SDL2
// have the same functions; they report no window and do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture_shape.h"
#include "sim/machine.h"
#include "sim/monitor/colour_monitor.h"

namespace frontend {

// Whether a window can be opened: a display is named in the environment and
// SDL's video system starts on a real (not dummy) driver.
bool window_available();
// Why window_available() said no, for the message that says so.
std::string why_no_window();

struct WindowOptions {
    bool smooth = false;          // fill the window, not whole multiples of the scan lines
    int scale = 1;                // the first size: times the smallest that shows every dot
    sim::MonitorOptions monitors; // the CGA's monitor at first, and the composite controls
    PictureShape picture = PictureShape::Monitor; // of its screenshots and recordings
};

// Opens the window, which shows the monitors (side by side when there are
// two, each on a 4:3 screen) while the program waits for a key
// (wait_for_window_key), machine time meanwhile keeping real time (whole
// frames of the adapter showing the mode) so blinking shows at its rate. The window
// opens at the smallest size that shows every dot of every monitor, `scale`
// times, inside the desktop. The title tells the
// machine, the BIOS mode, the registers of the adapters shown, the monitors
// and the frame rate as they change, and what a window key just did. The
// window's own keys (window_commands.h) never reach the program. Closing
// the window, or a restart key, makes the waits return without a key, which
// ends the run; window_end() then says which. `program` names the title and
// the screenshots. False when no window could be had (why_no_window() says
// why); the key waits then find it closed.
bool attach_window(sim::Machine &machine, const char *program, const WindowOptions &options = {});

// The program waits for a key: the monitors shown and time kept until a key
// for the program is pressed (queued on the machine's console), or the
// window closes or a restart key ends the run (nothing queued).
void wait_for_window_key(sim::Machine &machine);

// Frames a key script lets pass (a wait:N, a key interval) in the window:
// in real time, shown as they come, the window's keys working meanwhile (a
// key for the program waits behind the rest of the script). False when the
// window is closed or a restart key came, before or meanwhile: the run is
// to end at its next key wait.
bool pass_frames_in_window(sim::Machine &machine, long frames);

// While a program runs on the simulated 8088 (--dos): the monitors shown as
// they stand, the window's keys working and keys for the program kept for
// its next read, machine time left to the program. False when no window is
// open or it was closed (or a restart key pressed): the run should end.
bool show_in_window(sim::Machine &machine);

// Closes the window; later key waits of an attached machine return without
// a key.
void detach_window();

// Why the window's key waits stopped giving keys.
enum class WindowEnd { Running, Closed, Restart, RestartNextPreset };
WindowEnd window_end();

// A restart key ended the run: the window stays open for the next run's
// attach_window, which takes it over for its machine with `note` in the
// title, at the same size when `same_machine`, else at the size that fits
// the new monitors (full screen stays full screen).
void keep_window_for_restart(const std::string &note, bool same_machine);

// A key as the host keyboard reports it, before DOS sees it.
// The keys of sim/keyboard/key_table.def, the page's numbering too.
enum class HostKey {
    Character, // `character`: the key's unshifted US-layout character
#define KEY(name, alias, host, browser, first, second) host,
#define WINDOW_KEY(host, browser) host,
#include "sim/keyboard/key_table.def"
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
