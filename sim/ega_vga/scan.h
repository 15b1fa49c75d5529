// The EGA's or VGA's display side: its CGA-compatible state to the indexed
// frame of its colour monitor.
#pragma once

#include <cstdint>

#include "sim/ega_vga/state.h"
#include "sim/video/indexed_frame.h"

namespace sim {

void scan_ega_vga(const EgaVgaState &adapter, uint64_t frame, IndexedFrame &out);
IndexedFrame scan_ega_vga(const EgaVgaState &adapter, uint64_t frame);

} // namespace sim
