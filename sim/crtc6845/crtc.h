// The Motorola 6845 CRT controller as the CGA and the MDA use it: an index
// register, eighteen data registers of limited width, the port decoding the
// cards give it, and the frame timing that follows from its values.
#pragma once

#include <array>
#include <cstdint>

#include "sim/card/raster_clock.h"

namespace sim {

// The registers, numbered and named as in the 6845 datasheet.
enum class CrtcRegister : uint8_t {
    HorizontalTotal,        // R0: characters a line, less one
    HorizontalDisplayed,    // R1
    HorizontalSyncPosition, // R2
    SyncWidth,              // R3: horizontal sync width in the low nibble
    VerticalTotal,          // R4: character rows a frame, less one
    VerticalTotalAdjust,    // R5: extra scan lines a frame
    VerticalDisplayed,      // R6
    VerticalSyncPosition,   // R7
    InterlaceMode,          // R8
    MaxScanLineAddress,     // R9: scan lines a character row, less one
    CursorStart,            // R10: bit 5 takes the cursor off the screen
    CursorEnd,              // R11
    StartAddressH,          // R12
    StartAddressL,          // R13
    CursorH,                // R14
    CursorL,                // R15
    LightPenH,              // R16
    LightPenL,              // R17
};
constexpr int kCrtcRegisterCount = 18;

// The values a BIOS mode set writes, R0 to R15.
using CrtcTable = std::array<uint8_t, 16>;

struct CrtController {
    uint8_t index = 0;
    std::array<uint8_t, kCrtcRegisterCount> regs{};

    uint8_t operator[](CrtcRegister r) const { return regs[static_cast<int>(r)]; }
    uint8_t &operator[](CrtcRegister r) { return regs[static_cast<int>(r)]; }
    void load(const CrtcTable &table) {
        for (int i = 0; i < int(table.size()); ++i)
            regs[i] = table[i];
    }
};

void crtc_select(CrtController &crtc, uint8_t value);
void crtc_write(CrtController &crtc, uint8_t value);
// R14 to R17 (cursor address, light pen) read back; the other registers are
// write-only and the chip drives 00h for them.
uint8_t crtc_read(const CrtController &crtc);

// The adapter's CRT controller ports: the 6845 answers at every even port
// (index) and odd port (data) of the eight from `base`. False for a port
// outside them; an index port reads FFh.
bool crtc_port_in(const CrtController &crtc, uint16_t base, uint16_t port, uint8_t &value);
bool crtc_port_out(CrtController &crtc, uint16_t base, uint16_t port, uint8_t value);

// The frame the registers describe, for a character clock of `dot_hz` dots a
// second and `dots_per_char` dots a character. The 6845's vertical sync is
// 16 scan lines long.
RasterTiming crtc_timing(const CrtController &crtc, uint64_t dot_hz, uint32_t dots_per_char);

} // namespace sim
