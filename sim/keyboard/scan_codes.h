// The machine's one table of keyboard scan codes: what the BIOS reports as
// the second byte of an extended key (after 00h at INT 21h AH=08h). The key
// script's named keys and the window's real keys both come from here.
#pragma once

#include <cstdint>

namespace sim::scan_code {

constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kShiftTab = 0x0F;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kIns = 0x52;
constexpr uint8_t kDel = 0x53;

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
