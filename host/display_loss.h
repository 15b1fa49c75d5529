// The window's display going away (the X server ending, its connection
// lost) ends the run at once, as a signal does: one line on standard error,
// no output left, exit status 2. Without it the X library would end the
// process with its own lines and status 1, or the run would go on drawing
// for nobody.
#pragma once

namespace frontend {

// Exit status of a run whose display went away.
constexpr int kStatusDisplayLost = 2;

// Watches the X connection of the window library once it has one; `program`
// names the line. Does nothing where no X library is loaded (Wayland, no SDL).
void end_run_when_display_goes(const char *program);

} // namespace frontend
