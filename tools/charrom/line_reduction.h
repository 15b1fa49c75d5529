// The 8-line glyphs of the CGA's heavy set made from 14-line ones.
#pragma once

#include <cstdint>

// Shows a glyph's 14 lines as 8: they fall into 8 runs of neighbouring
// lines, each run shown as one line (its lines OR-ed), the runs chosen per
// glyph so that no two different strokes merge and no gap between strokes
// closes, close to one common split so that the letters keep one baseline.
void to_eight_lines(const uint8_t source[14], uint8_t out[8]);
