// The PC's display ports, named once: the cards decode them, the BIOS
// programs them, the presets and the benchmarks reach them. The CRT
// controller's index register is at the base, its data register after it.
#pragma once

#include <cstdint>

namespace sim::port {

// A colour 6845 card (the CGA), and the EGA's and VGA's colour addressing.
constexpr uint16_t kColourFirst = 0x3D0;
constexpr uint16_t kColourCrtc = 0x3D4;
constexpr uint16_t kColourModeControl = 0x3D8;
constexpr uint16_t kColourSelect = 0x3D9;
constexpr uint16_t kColourStatus = 0x3DA;
constexpr uint16_t kPlaneWriteMask = 0x3DD;  // the plane hardware's
constexpr uint16_t kPlaneReadSelect = 0x3DE; // the plane hardware's
constexpr uint16_t kColourLast = 0x3DF;
constexpr uint16_t kPlaneStatus = 0x37A; // the plane hardware's status, or a stand-in

// A monochrome 6845 card (the MDA), and the EGA's and VGA's monochrome
// addressing.
constexpr uint16_t kMonoFirst = 0x3B0;
constexpr uint16_t kMonoCrtc = 0x3B4;
constexpr uint16_t kMonoModeControl = 0x3B8;
constexpr uint16_t kMonoStatus = 0x3BA;
constexpr uint16_t kMonoLast = 0x3BB;

// The EGA's and VGA's registers beside the CRT controller, 3C0h-3CFh.
constexpr uint16_t kAttribute = 0x3C0;     // index and data, alternating
constexpr uint16_t kAttributeRead = 0x3C1; // VGA: the data register, read
constexpr uint16_t kMiscOutputWrite = 0x3C2;
constexpr uint16_t kSequencer = 0x3C4;
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kMiscOutputRead = 0x3CC;
constexpr uint16_t kGraphics = 0x3CE;
constexpr uint16_t kLastRegister = 0x3CF;

} // namespace sim::port
