// The CGA's display side: adapter state to the indexed frame of its RGBI
// monitor (one byte a 14.318 MHz dot, colours 0-15).
#pragma once

#include <cstdint>

#include "sim/cga/state.h"
#include "sim/video/indexed_frame.h"

namespace sim {

// The memory the display side fetches from: plane 0 alone, or with the
// plane hardware in plane mode all four (blue, green, red, intensity).
struct CgaMemoryView {
    const uint8_t *planes[4];
    bool plane_mode = false;
};

// A text attribute's foreground and background: with the blink bit (mode
// control bit 5) set, bit 7 blinks instead of brightening the background,
// and a blinking cell shows its background in the off phase.
inline void cga_text_colours(uint8_t attr, bool blink, bool text_off, uint8_t &fg, uint8_t &bg) {
    fg = attr & 0x0F;
    bg = attr >> 4;
    if (blink) {
        bg &= 0x07;
        if ((attr & 0x80) && text_off)
            fg = bg;
    }
}

// What the card's signal carries beside its dots, from the mode control
// register (3D8h): the colour burst unless bit 2 turns it off, and the
// 80-column character clock of bit 0.
inline SignalFacts cga_signal_facts(uint8_t mode_control) {
    return {!(mode_control & cga_mode::kBurstOff), (mode_control & cga_mode::kHighResText) != 0};
}

// `frame` is the frame number since power-on; it sets the blink phases.
void scan_cga(const CgaRegisters &regs, const CgaMemoryView &memory, uint64_t frame,
              IndexedFrame &out);
void scan_cga(const CgaState &cga, uint64_t frame, IndexedFrame &out);
IndexedFrame scan_cga(const CgaState &cga, uint64_t frame);

} // namespace sim
