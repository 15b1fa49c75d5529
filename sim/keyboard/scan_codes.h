// Keyboard scan codes beyond the named keys of key_table.def: what the BIOS
// reports as the second byte of an extended key (after 00h at INT 21h
// AH=08h) for the letters with Alt, function keys with a modifier and
// Shift+Tab. The key script's named keys and the window's real keys both
// come from here and from that table.
#pragma once

#include <cstdint>

namespace sim::scan_code {

constexpr uint8_t kShiftTab = 0x0F;

enum class Modifier { None, Shift, Ctrl, Alt };

// F1 to F12 with one modifier (F1-F10 3Bh-44h unmodified; F11 and F12 from
// 85h), 0 for another n.
uint8_t function_key(int n, Modifier modifier = Modifier::None);
// The key of a letter (either case), as Alt+letter reports it; 0 for
// anything else.
uint8_t letter_key(char letter);
// Alt with a digit of the top row (Alt+1 78h .. Alt+9 80h, Alt+0 81h); 0 for
// anything else.
uint8_t alt_digit_key(char digit);

} // namespace sim::scan_code
