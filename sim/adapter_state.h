// Register and memory state of the simulated display adapters. The adapter
// models (adapters.cpp) change it the way the hardware does; the monitor model
// (render.cpp) reads it and nothing else to draw the picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// 6845 CRT controller: an index register and 18 data registers R0..R17.
struct CrtController {
    uint8_t index = 0;
    std::array<uint8_t, 18> regs{};
};

// IBM Color Graphics Adapter, optionally with the extended plane hardware.
struct CgaState {
    uint8_t mode_control = 0;  // port 3D8h (write-only on the card)
    uint8_t colour_select = 0; // port 3D9h (write-only on the card)
    CrtController crtc;        // ports 3D4h/3D5h
    // 16 KB behind B800h. On a plain CGA only planes[0] exists in practice;
    // with plane hardware there are four planes (blue, green, red, intensity).
    std::array<std::array<uint8_t, 0x4000>, 4> planes{};
    bool has_planes = false;
    uint8_t plane_write_mask = 0x0F;  // port 3DDh, bits 0-3
    uint8_t plane_read_select = 0;    // port 3DEh, 0-3
    uint8_t plane_status_port = 0x20; // what port 37Ah reads (bit 5: plane mode available)

    // Plane mode: graphics and 640x200 both set in the mode control register.
    bool plane_mode_active() const { return has_planes && (mode_control & 0x12) == 0x12; }
    const std::array<uint8_t, 0x4000> &memory() const { return planes[0]; }
};

// IBM Monochrome Display Adapter.
struct MdaState {
    uint8_t mode_control = 0;             // port 3B8h
    CrtController crtc;                   // ports 3B4h/3B5h
    std::array<uint8_t, 0x1000> memory{}; // 4 KB behind B000h, mirrored to B7FFFh
};

// EGA or VGA with a colour monitor. Modelled at the level of the BIOS mode it
// was put in, not its many registers: the CGA-compatible modes 0-6 (memory at
// B800h), and mode 13h on the VGA (memory at A000h).
struct EgaVgaState {
    bool is_vga = false;
    uint8_t mode = 3;
    // What a CGA keeps in its colour select register: bits 0-3 background or
    // border, bit 4 intensity, bit 5 palette. Set by the BIOS mode set and
    // the palette call.
    uint8_t palette_select = 0x30;
    bool blink_enabled = true;
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x20000); // A0000h..BFFFFh
};

} // namespace sim
