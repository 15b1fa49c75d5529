// Ctrl+F6 in the window: a recording of what the monitors show, as --record
// makes it, to the next free PROGRAM-0001.gif, PROGRAM-0002.gif ... in the
// current folder. It is written under a temporary name beside it as it goes
// and renamed into place when it stops; standard error says where and when.
// It follows the window's monitors: a turned composite control changes its
// pictures, and F11, which changes the monitors shown, ends it and starts
// the next.
#pragma once

#include <string>

#include "host/picture_shape.h"
#include "sim/machine.h"
#include "sim/monitor/colour_monitor.h"

namespace frontend {

// Starts a recording of the machine's monitors, or stops the one running.
void toggle_window_recording(sim::Machine &machine, const std::string &program,
                             const sim::MonitorOptions &monitors, PictureShape shape);

// The window's monitors changed. A recording running follows them: in
// place when only the CGA monitor's look changed (or no CGA is shown), else
// (another CGA monitor, a picture of another size) its file is written and
// the next one starts.
void window_recording_follow(sim::Machine &machine, const sim::MonitorOptions &monitors);

// Stops a recording still running (the window closes) and writes its file.
void stop_window_recording();

bool window_recording_running();

// The running recording's length in machine time so far; -1 when none runs.
double window_recording_seconds();

// What the recordings last said on standard error (started, written, or
// why not), once; empty when nothing was said since.
std::string take_window_recording_news();

// The first free "PROGRAM-NNNN.gif" (from 0001) for which `exists` is false.
std::string next_recording_name(const std::string &program,
                                bool (*exists)(const std::string &path));

} // namespace frontend
