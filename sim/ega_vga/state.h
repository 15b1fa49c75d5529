// An EGA or VGA with a colour monitor, modelled at the level of the BIOS mode
// it was put in rather than its many registers: the BIOS mode set fills a
// CGA-compatible register state (mode control, colour select, CRT controller)
// from the mode tables, and the memory at A0000h-BFFFFh. The CGA-compatible
// modes 0-6 use B800h, the VGA's monochrome mode 7 B000h, mode 13h A000h.
//
// The adapter's own CRT controller is kept as well, register for register:
// programs reach it through 3D4h/3D5h (3B4h/3B5h in mode 7), and the text
// scan takes its geometry from it.
#pragma once

#include <array>
#include <cstdint>

#include "sim/cga/state.h"
#include "sim/mda/state.h"
#include "sim/zero_filled.h"

namespace sim {

// The EGA's and VGA's CRT controller registers 00h-18h, by their IBM names.
// Several count scan lines and need more than eight bits: the overflow
// register (07h) and, on the VGA, the maximum scan line register hold the
// high bits.
enum class EgaVgaCrtcRegister : uint8_t {
    HorizontalTotal,        // 00h
    HorizontalDisplayEnd,   // 01h: characters shown a line, less one
    StartHorizontalBlank,   // 02h
    EndHorizontalBlank,     // 03h
    StartHorizontalRetrace, // 04h
    EndHorizontalRetrace,   // 05h
    VerticalTotal,          // 06h: low 8 bits
    Overflow,               // 07h
    PresetRowScan,          // 08h
    MaxScanLine,            // 09h: bits 0-4 scan lines a character row, less one
    CursorStart,            // 0Ah
    CursorEnd,              // 0Bh
    StartAddressH,          // 0Ch
    StartAddressL,          // 0Dh
    CursorLocationH,        // 0Eh
    CursorLocationL,        // 0Fh
    VerticalRetraceStart,   // 10h: low 8 bits
    VerticalRetraceEnd,     // 11h: on the VGA bit 7 protects registers 00h-07h
    VerticalDisplayEnd,     // 12h: low 8 bits of the last scan line shown
    Offset,                 // 13h: words of memory a character row
    UnderlineLocation,      // 14h
    StartVerticalBlank,     // 15h
    EndVerticalBlank,       // 16h
    ModeControl,            // 17h
    LineCompare,            // 18h
};
constexpr int kEgaVgaCrtcRegisterCount = 25;
using EgaVgaCrtcTable = std::array<uint8_t, kEgaVgaCrtcRegisterCount>;

// Overflow register (07h) bits.
namespace ega_vga_overflow {
constexpr uint8_t kVerticalTotal8 = 0x01;
constexpr uint8_t kDisplayEnd8 = 0x02;
constexpr uint8_t kRetraceStart8 = 0x04;
constexpr uint8_t kBlankStart8 = 0x08;
constexpr uint8_t kLineCompare8 = 0x10;
constexpr uint8_t kVerticalTotal9 = 0x20; // VGA
constexpr uint8_t kDisplayEnd9 = 0x40;    // VGA
constexpr uint8_t kRetraceStart9 = 0x80;  // VGA
} // namespace ega_vga_overflow

// VGA vertical retrace end register (11h) bit 7: writes to 00h-07h are
// ignored, but for the overflow register's line compare bit.
constexpr uint8_t kVgaProtectRegisters = 0x80;
// VGA maximum scan line register (09h): bit 7 shows every scan line twice,
// bit 6 is bit 9 of the line compare.
constexpr uint8_t kVgaDoubleScan = 0x80;
constexpr uint8_t kVgaLineCompare9 = 0x40;

struct EgaVgaCrtc {
    uint8_t index = 0;
    EgaVgaCrtcTable regs{};

    uint8_t operator[](EgaVgaCrtcRegister r) const { return regs[static_cast<int>(r)]; }
    uint8_t &operator[](EgaVgaCrtcRegister r) { return regs[static_cast<int>(r)]; }
};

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
    // The adapter's own CRT controller, as the BIOS mode set and the
    // program's port writes leave it.
    EgaVgaCrtc crtc;
    // Its values as the mode set left them: the scan shows the mode the
    // CGA-compatible way while the geometry they describe is unchanged.
    EgaVgaCrtcTable crtc_at_mode_set{};
    ZeroFilled<kEgaVgaMemorySize> memory; // indexed by linear address - A0000h

    const uint8_t *at(uint32_t linear) const {
        return memory.data() + (linear - kEgaVgaMemoryBase);
    }
};

} // namespace sim
