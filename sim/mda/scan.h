// The MDA's display side: adapter state to the indexed frame of its
// monochrome monitor (kMonoOff, kMonoNormal, kMonoBright).
#pragma once

#include <cstdint>

#include "sim/mda/state.h"
#include "sim/video/indexed_frame.h"

namespace sim {

// The character cells of a monochrome text picture: the MDA's 9x14, or the
// VGA's 9x16 in its mode 7.
struct MonoTextCells {
    FrameLayout layout;
    const uint8_t *font; // 256 glyphs of `glyph_rows` bytes
    int glyph_rows;
};
MonoTextCells mda_cells();

// `memory` is 4 KB of text; `frame` the frame number that sets the blink
// phases.
void scan_mono_text(const MdaRegisters &regs, const uint8_t *memory, const MonoTextCells &cells,
                    uint64_t frame, IndexedFrame &out);
void scan_mda(const MdaState &mda, uint64_t frame, IndexedFrame &out);
IndexedFrame scan_mda(const MdaState &mda, uint64_t frame);

} // namespace sim
