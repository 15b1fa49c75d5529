// Register and memory state of the IBM Color Graphics Adapter, optionally
// with the extended plane hardware. The adapter (adapter.cpp) changes it as
// the card does; the scan (scan.cpp) reads it and nothing else.
#pragma once

#include <array>
#include <cstdint>

#include "sim/bus/zero_filled.h"
#include "sim/crtc6845/crtc.h"

namespace sim {

// Mode control register (3D8h), write-only on the card.
namespace cga_mode {
constexpr uint8_t kHighResText = 0x01;     // 8-dot character clock: 80 columns
constexpr uint8_t kGraphics = 0x02;        // graphics instead of text
constexpr uint8_t kBurstOff = 0x04;        // no colour burst (the third 320x200 palette on RGB)
constexpr uint8_t kVideoEnable = 0x08;     // off: the active area shows memory as all zero
constexpr uint8_t kHighResGraphics = 0x10; // 640x200, 1 bit a pixel
constexpr uint8_t kBlink = 0x20;           // text attribute bit 7 blinks (else bright background)
} // namespace cga_mode

// Colour select register (3D9h), write-only on the card.
namespace cga_colour {
constexpr uint8_t kColourMask = 0x0F; // border / background / 640x200 foreground
constexpr uint8_t kIntensity = 0x10;  // bright 320x200 palette colours
constexpr uint8_t kPalette = 0x20;    // 320x200: cyan/magenta/white instead of green/red/brown
} // namespace cga_colour

constexpr uint32_t kCgaMemorySize = 0x4000; // 16 KB behind B800h

// What the display side of a CGA-compatible card works from.
struct CgaRegisters {
    uint8_t mode_control = 0;  // port 3D8h
    uint8_t colour_select = 0; // port 3D9h
    CrtController crtc;        // ports 3D4h/3D5h
};

struct CgaState : CgaRegisters {
    // On a plain CGA only planes[0] exists in practice; with plane hardware
    // there are four planes (blue, green, red, intensity).
    std::array<ZeroFilled<kCgaMemorySize>, 4> planes;
    bool has_planes = false;
    uint8_t plane_write_mask = 0x0F;  // port 3DDh, bits 0-3
    uint8_t plane_read_select = 0;    // port 3DEh, 0-3
    uint8_t plane_status_port = 0x20; // what port 37Ah reads (bit 5: plane mode available)

    // Plane mode: graphics and 640x200 both set in the mode control register.
    bool plane_mode_active() const {
        constexpr uint8_t both = cga_mode::kGraphics | cga_mode::kHighResGraphics;
        return has_planes && (mode_control & both) == both;
    }
    const ZeroFilled<kCgaMemorySize> &memory() const { return planes[0]; }
};

} // namespace sim
