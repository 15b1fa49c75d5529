// The command-line switches that choose where the UI is drawn.
#pragma once

// Applies each word in order; returns 0, or 1 after reporting the first word
// that is no switch.
int apply_switches(int count, char **words);
