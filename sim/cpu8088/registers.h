// The 8088's registers, in the order its instruction encodings number them.
#pragma once

#include <cstdint>

namespace sim::cpu8088 {

enum Reg16 : uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };
enum Reg8 : uint8_t { AL, CL, DL, BL, AH, CH, DH, BH };
enum SegReg : uint8_t { ES, CS, SS, DS };

namespace flag {
constexpr uint16_t CF = 1u << 0;
constexpr uint16_t PF = 1u << 2;
constexpr uint16_t AF = 1u << 4;
constexpr uint16_t ZF = 1u << 6;
constexpr uint16_t SF = 1u << 7;
constexpr uint16_t TF = 1u << 8;
constexpr uint16_t IF = 1u << 9;
constexpr uint16_t DF = 1u << 10;
constexpr uint16_t OF = 1u << 11;
// The bits that hold state; bit 1 and bits 12-15 always read as 1 on the
// 8086 and 8088, bits 3 and 5 as 0.
constexpr uint16_t kStored = CF | PF | AF | ZF | SF | TF | IF | DF | OF;
constexpr uint16_t kFixedOnes = 0xF002;
constexpr uint16_t kArithmetic = CF | PF | AF | ZF | SF | OF;
} // namespace flag

struct Registers {
    uint16_t gp[8] = {};  // AX CX DX BX SP BP SI DI
    uint16_t seg[4] = {}; // ES CS SS DS
    uint16_t ip = 0;
    uint16_t flags = flag::kFixedOnes;

    uint8_t byte(Reg8 r) const { return r < 4 ? uint8_t(gp[r]) : uint8_t(gp[r - 4] >> 8); }
};

} // namespace sim::cpu8088
