// An EGA or VGA with a colour monitor: its registers (miscellaneous output,
// sequencer, CRT controller, graphics controller, attribute controller and
// the VGA's DAC), as the BIOS mode set and programs write them through the
// ports, and its four planes.
//
// The registers and planes are the whole of the adapter: the scan draws
// every mode from them, and the BIOS reaches them through the ports and
// memory alone.
#pragma once

#include <array>
#include <cstdint>

#include "sim/bus/zero_filled.h"

namespace sim {

// The EGA's and VGA's CRT controller registers 00h-18h, by their IBM names.
// Several count scan lines and need more than eight bits: the overflow
// register (07h) and, on the VGA, the maximum scan line register hold the
// high bits.
enum class EgaVgaCrtcRegister : uint8_t {
    HorizontalTotal,        // 00h
    HorizontalDisplayEnd,   // 01h: characters shown a line, less one
    StartHorizontalBlank,   // 02h
    EndHorizontalBlank,     // 03h
    StartHorizontalRetrace, // 04h
    EndHorizontalRetrace,   // 05h
    VerticalTotal,          // 06h: low 8 bits
    Overflow,               // 07h
    PresetRowScan,          // 08h
    MaxScanLine,            // 09h: bits 0-4 scan lines a character row, less one
    CursorStart,            // 0Ah
    CursorEnd,              // 0Bh
    StartAddressH,          // 0Ch
    StartAddressL,          // 0Dh
    CursorLocationH,        // 0Eh
    CursorLocationL,        // 0Fh
    VerticalRetraceStart,   // 10h: low 8 bits
    VerticalRetraceEnd,     // 11h: on the VGA bit 7 protects registers 00h-07h
    VerticalDisplayEnd,     // 12h: low 8 bits of the last scan line shown
    Offset,                 // 13h: words of memory a character row
    UnderlineLocation,      // 14h
    StartVerticalBlank,     // 15h
    EndVerticalBlank,       // 16h
    ModeControl,            // 17h
    LineCompare,            // 18h
};
constexpr int kEgaVgaCrtcRegisterCount = 25;
using EgaVgaCrtcTable = std::array<uint8_t, kEgaVgaCrtcRegisterCount>;

// Overflow register (07h) bits.
namespace ega_vga_overflow {
constexpr uint8_t kVerticalTotal8 = 0x01;
constexpr uint8_t kDisplayEnd8 = 0x02;
constexpr uint8_t kRetraceStart8 = 0x04;
constexpr uint8_t kBlankStart8 = 0x08;
constexpr uint8_t kLineCompare8 = 0x10;
constexpr uint8_t kVerticalTotal9 = 0x20; // VGA
constexpr uint8_t kDisplayEnd9 = 0x40;    // VGA
constexpr uint8_t kRetraceStart9 = 0x80;  // VGA
} // namespace ega_vga_overflow

// VGA vertical retrace end register (11h) bit 7: writes to 00h-07h are
// ignored, but for the overflow register's line compare bit.
constexpr uint8_t kVgaProtectRegisters = 0x80;
// VGA maximum scan line register (09h): bit 7 shows every scan line twice,
// bit 6 is bit 9 of the line compare.
constexpr uint8_t kVgaDoubleScan = 0x80;
constexpr uint8_t kVgaLineCompare9 = 0x40;

// CRT controller mode control register (17h) bits.
// Cursor start register (0Ah) bit 5: no cursor.
constexpr uint8_t kEgaVgaCursorOff = 0x20;

namespace crtc_mode_control {
// Clear: the row scan counter's bit 0 is address bit 13 (the CGA's banks).
constexpr uint8_t kAddress13FromCounter = 0x01;
constexpr uint8_t kByteMode = 0x40; // clear: word mode, each address two bytes
} // namespace crtc_mode_control

struct EgaVgaCrtc {
    uint8_t index = 0;
    EgaVgaCrtcTable regs{};

    uint8_t operator[](EgaVgaCrtcRegister r) const { return regs[static_cast<int>(r)]; }
    uint8_t &operator[](EgaVgaCrtcRegister r) { return regs[static_cast<int>(r)]; }
};

// The sequencer's registers (index 3C4h, data 3C5h).
enum class SequencerRegister : uint8_t {
    Reset,              // 00h
    ClockingMode,       // 01h
    MapMask,            // 02h: the planes a CPU write reaches
    CharacterMapSelect, // 03h
    MemoryMode,         // 04h
};
constexpr int kSequencerRegisterCount = 5;
using SequencerTable = std::array<uint8_t, kSequencerRegisterCount>;

namespace sequencer_clocking {
constexpr uint8_t kEightDotCharacters = 0x01; // clear: 9-dot characters (VGA)
constexpr uint8_t kHalfDotClock = 0x08;       // 320- and 360-dot modes
} // namespace sequencer_clocking
namespace sequencer_memory {
constexpr uint8_t kOddEvenOff = 0x04; // set: every plane at every address
constexpr uint8_t kChain4 = 0x08;     // VGA: address bits 0-1 pick the plane
} // namespace sequencer_memory

// The graphics controller's registers (index 3CEh, data 3CFh).
enum class GraphicsRegister : uint8_t {
    SetReset,       // 00h
    EnableSetReset, // 01h
    ColourCompare,  // 02h
    DataRotate,     // 03h: bits 0-2 the rotation, bits 3-4 the logical operation
    ReadMapSelect,  // 04h
    GraphicsMode,   // 05h
    Miscellaneous,  // 06h
    ColourDontCare, // 07h
    BitMask,        // 08h
};
constexpr int kGraphicsRegisterCount = 9;
using GraphicsTable = std::array<uint8_t, kGraphicsRegisterCount>;

namespace graphics_mode {
constexpr uint8_t kWriteModeMask = 0x03;
constexpr uint8_t kReadModeCompare = 0x08;
constexpr uint8_t kOddEven = 0x10;
constexpr uint8_t kInterleavedShift = 0x20; // the CGA's 2-bit pixels, modes 4 and 5
constexpr uint8_t kShift256 = 0x40;         // VGA: 8-bit pixels, mode 13h
} // namespace graphics_mode
namespace graphics_misc {
constexpr uint8_t kGraphics = 0x01;
constexpr uint8_t kChainOddEven = 0x02;
constexpr uint8_t kMemoryMapMask = 0x0C; // 0 A000h 128 K, 1 A000h 64 K, 2 B000h 32 K, 3 B800h 32 K
constexpr int kMemoryMapShift = 2;
} // namespace graphics_misc

// The attribute controller's registers (one port, 3C0h, for index and data).
enum class AttributeRegister : uint8_t {
    Palette0 = 0x00, // 00h-0Fh: the palette, a colour for each 4-bit value
    ModeControl = 0x10,
    OverscanColour,         // 11h: the border
    ColourPlaneEnable,      // 12h
    HorizontalPixelPanning, // 13h
    ColourSelect,           // 14h (VGA)
};
constexpr int kAttributeRegisterCount = 0x15;
constexpr int kPaletteRegisterCount = 16;
using AttributeTable = std::array<uint8_t, kAttributeRegisterCount>;

namespace attribute_index {
constexpr uint8_t kRegisterMask = 0x1F;
// Set: the palette is no longer being loaded, so the picture shows; clear,
// the screen shows the border colour.
constexpr uint8_t kPaletteAddressSource = 0x20;
} // namespace attribute_index
namespace attribute_mode {
constexpr uint8_t kGraphics = 0x01;
constexpr uint8_t kMonochrome = 0x02;
constexpr uint8_t kLineGraphics = 0x04;   // the ninth dot repeats the eighth for C0h-DFh
constexpr uint8_t kBlink = 0x08;          // clear: attribute bit 7 is background intensity
constexpr uint8_t kPixelWidth8 = 0x40;    // VGA: two 4-bit values make one 8-bit pixel
constexpr uint8_t kColourSelect54 = 0x80; // VGA: DAC index bits 4-5 from the colour select
} // namespace attribute_mode

// Miscellaneous output register (write 3C2h, VGA read 3CCh).
namespace misc_output {
constexpr uint8_t kColourAddressing = 0x01; // CRT controller and status at 3Dxh, else 3Bxh
// The EGA's enhanced display shows 350 lines on a negative vertical sync,
// else 200 (the VGA's gives 400 or 350 lines by the polarities; here 400).
constexpr uint8_t kNegativeVerticalSync = 0x80;
} // namespace misc_output

struct EgaVgaSequencer {
    uint8_t index = 0;
    SequencerTable regs{};
    uint8_t operator[](SequencerRegister r) const { return regs[static_cast<int>(r)]; }
};

struct EgaVgaGraphics {
    uint8_t index = 0;
    GraphicsTable regs{};
    uint8_t operator[](GraphicsRegister r) const { return regs[static_cast<int>(r)]; }
};

struct EgaVgaAttribute {
    uint8_t index = 0; // as last written, the palette address source bit included
    // The port's flip-flop: the next write to 3C0h is data (else an index).
    // Reading the input status register sets it back to index.
    bool expects_data = false;
    AttributeTable regs{};
    uint8_t operator[](AttributeRegister r) const { return regs[static_cast<int>(r)]; }
};

// The VGA's DAC: 256 colours of three 6-bit levels, loaded and read back
// through 3C8h/3C7h (the index) and 3C9h (red, green, blue in turn).
struct VgaDac {
    uint8_t write_index = 0;
    uint8_t read_index = 0;
    uint8_t write_component = 0; // 0 red, 1 green, 2 blue
    uint8_t read_component = 0;
    uint8_t pending[3]{};
    std::array<std::array<uint8_t, 3>, 256> colours{};
};

// What a mode set loads into the registers beside the CRT controller.
struct EgaVgaModeRegisters {
    uint8_t misc_output;
    SequencerTable sequencer;
    GraphicsTable graphics;
    AttributeTable attribute;
};

constexpr uint32_t kEgaVgaMemoryBase = 0xA0000;
constexpr uint32_t kEgaVgaMemorySize = 0x20000; // A0000h..BFFFFh, the most a window opens
constexpr uint32_t kEgaVgaPlaneSize = 0x10000;
constexpr int kEgaVgaPlanes = 4;

struct EgaVgaState {
    bool is_vga = false;
    EgaVgaCrtc crtc;
    uint8_t misc_output = 0;
    EgaVgaSequencer sequencer;
    EgaVgaGraphics graphics;
    EgaVgaAttribute attribute;
    VgaDac dac; // the VGA's only
    // The four planes of 64 KB (the VGA's 256 KB; the model gives the EGA as
    // much), zero pages from the kernel until first written.
    std::array<ZeroFilled<kEgaVgaPlaneSize>, kEgaVgaPlanes> planes;
    // The graphics controller's latches: a byte of each plane, loaded by
    // every CPU read, which write modes 1-3 and the bit mask combine with.
    std::array<uint8_t, kEgaVgaPlanes> latches{};
};

} // namespace sim
