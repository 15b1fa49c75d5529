// The BIOS data area (segment 0040h): the offsets of the bytes the BIOS
// models keep, named once for them, the machine, the dumps and the window.
#pragma once

#include <cstdint>

namespace sim::bda {

constexpr uint32_t kBase = 0x400; // the linear address of 0040:0000

constexpr uint16_t kEquipment = 0x10; // bits 4-5: the initial video mode
constexpr uint16_t kMemoryKb = 0x13;  // KB of conventional memory
constexpr uint16_t kMode = 0x49;
constexpr uint16_t kColumns = 0x4A;
constexpr uint16_t kPageSize = 0x4C;
constexpr uint16_t kPageStart = 0x4E;
constexpr uint16_t kCursorPositions = 0x50; // eight pages, column then row
constexpr uint16_t kCursorShape = 0x60;
constexpr uint16_t kActivePage = 0x62;
constexpr uint16_t kCrtcBase = 0x63;
constexpr uint16_t kModeControlCopy = 0x65;  // the last value written to 3D8h (3B8h)
constexpr uint16_t kColourSelectCopy = 0x66; // the last value written to 3D9h
constexpr uint16_t kRowsLess1 = 0x84;        // EGA/VGA BIOS
constexpr uint16_t kCharHeight = 0x85;

// The linear address of a byte of the data area.
constexpr uint32_t linear(uint16_t offset) {
    return kBase + offset;
}

} // namespace sim::bda
