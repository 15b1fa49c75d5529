// The Motorola 6845 CRT controller as the CGA and the MDA use it: an index
// register, data registers of limited width, and the frame timing that
// follows from them.
#pragma once

#include <cstdint>

#include "sim/adapter_state.h"
#include "sim/raster_clock.h"

namespace sim {

// The mode set tables of the BIOS, R0 to R15.
extern const uint8_t kCrtc40x25[16];
extern const uint8_t kCrtc80x25[16];
extern const uint8_t kCrtcGraphics[16];
extern const uint8_t kCrtcMda[16];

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
