// An EGA or VGA with a colour monitor, modelled at the level of the BIOS mode
// it was put in rather than its many registers: the BIOS mode set fills a
// CGA-compatible register state (mode control, colour select, CRT controller)
// from the mode tables, and the memory at A0000h-BFFFFh. The CGA-compatible
// modes 0-6 use B800h, the VGA's monochrome mode 7 B000h, mode 13h A000h.
#pragma once

#include <array>
#include <cstdint>

#include "sim/cga/state.h"
#include "sim/mda/state.h"

namespace sim {

constexpr uint32_t kEgaVgaMemoryBase = 0xA0000;
constexpr uint32_t kEgaVgaMemorySize = 0x20000; // A0000h..BFFFFh

struct EgaVgaState {
    bool is_vga = false;
    uint8_t mode = 3;
    // Modes 0-6: what a CGA in the same mode would hold. The colour select
    // value is also what the BIOS palette call changes.
    CgaRegisters cga;
    // Mode 7 on the VGA: what an MDA would hold, with the VGA's 16-line cells.
    MdaRegisters mono;
    std::array<uint8_t, kEgaVgaMemorySize> memory{}; // indexed by linear address - A0000h

    const uint8_t *at(uint32_t linear) const {
        return memory.data() + (linear - kEgaVgaMemoryBase);
    }
};

} // namespace sim
