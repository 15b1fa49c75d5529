// Register and memory state of the IBM Monochrome Display Adapter.
#pragma once

#include <array>
#include <cstdint>

#include "sim/crtc6845/crtc.h"

namespace sim {

// Mode control register (3B8h), write-only on the card.
namespace mda_mode {
constexpr uint8_t kHighRes = 0x01;     // must be set for the card to run
constexpr uint8_t kVideoEnable = 0x08; // off: the tube is dark
constexpr uint8_t kBlink = 0x20;       // attribute bit 7 blinks
} // namespace mda_mode

constexpr uint32_t kMdaMemorySize = 0x1000; // 4 KB behind B000h, seen eight times

struct MdaRegisters {
    uint8_t mode_control = 0; // port 3B8h
    CrtController crtc;       // ports 3B4h/3B5h
};

struct MdaState : MdaRegisters {
    std::array<uint8_t, kMdaMemorySize> memory{};
};

} // namespace sim
