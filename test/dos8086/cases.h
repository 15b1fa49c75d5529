// The case table of the translator test: small functions, each reached
// through one signature, u32 run(u32 a, u32 b), so that one driver runs them
// all on the host and on the 8086 alike.
#pragma once

#include "platform/types.h"

namespace table_test {

// The values an operand takes: a whole 8-, 16- or 32-bit value, or a small
// count (a shift count below the width, a switch selector, a recursion depth)
// that keeps the case's C++ defined.
enum class Operand : u8 { none, byte, word, dword, count8, count16, count32, small };

// Inputs the case's C++ leaves undefined at 16-bit int, beyond what the
// operand kinds already exclude.
enum class Domain : u8 {
    any,
    nonzero_b,         // b is a divisor
    signed_division16, // b is a divisor, and not -8000h / -1
    signed_division32, // b is a divisor, and not -80000000h / -1
};

struct Case {
    const char *name;
    u32 (*run)(u32 a, u32 b);
    Operand a;
    Operand b; // Operand::none for a case of one operand
    Domain domain;
};

extern const Case cases[];
extern const u16 case_count;

} // namespace table_test
