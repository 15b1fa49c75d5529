// The register file as the simulated BIOS and DOS see it at an INT instruction.
#pragma once

#include <cstdint>

namespace sim {

struct CpuRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    bool carry = false;
    uint16_t flags = 0x0202; // reserved bit 1 and IF
};

inline uint8_t lo(uint16_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}
inline uint8_t hi(uint16_t v) {
    return static_cast<uint8_t>(v >> 8);
}
inline void set_lo(uint16_t &r, uint8_t v) {
    r = static_cast<uint16_t>((r & 0xFF00) | v);
}
inline void set_hi(uint16_t &r, uint8_t v) {
    r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
}

} // namespace sim
