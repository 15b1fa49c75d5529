// What a display card tells the layers above it, in words that name no card:
// the monitor it drives, what its BIOS finds of it, the registers a window
// title shows, and its part of a dump.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sim {

// The monitors a card can drive. A card with a composite output drives its
// RGBI monitor, a composite one, or both, as the user chooses.
enum class MonitorKind { CgaRgbi, CgaComposite, EgaColour, VgaColour, Mono };

// Which of the two monitors a card's frame goes to: the colour monitor (on
// the left) or the monochrome one.
enum class MonitorSide { Colour, Mono };

// What the BIOS finds at power-on, as switches and option ROMs tell a real
// one: each installed card sets its own part.
struct VideoEquipment {
    bool colour_text = false;    // a 6845 colour card at 3D4h, memory at B8000h
    bool mono_text = false;      // a 6845 monochrome card at 3B4h, memory at B0000h
    bool enhanced = false;       // a card with its own video BIOS (modes 0-6, its registers)
    bool vga = false;            // that BIOS is a VGA's: mode 7 and 13h too
    bool plane_hardware = false; // answers the plane probe (INT 15h AX=06FFh)
};

// The registers a window title shows of the cards that have them (-1: none).
struct ShownRegisters {
    int mode_control = -1;      // 3D8h
    int colour_select = -1;     // 3D9h
    int mono_mode_control = -1; // 3B8h
};

// The BIOS data area's record of the video state, which a dump gives beside
// a card that keeps no mode of its own.
struct VideoRecord {
    uint8_t mode = 0;          // 0449h
    uint8_t colour_select = 0; // 0466h
};

// Where a card writes its part of a dump: fields of its own section, and the
// memory windows the dump reads as the processor would.
class DumpWriter {
  public:
    virtual ~DumpWriter() = default;
    virtual void number(std::string_view key, int value) = 0;
    virtual void flag(std::string_view key, bool value) = 0;
    virtual void numbers(std::string_view key, std::span<const uint8_t> values) = 0;
    // `bytes` as hexadecimal text, under `group` (an object of such texts).
    virtual void hex(std::string_view group, std::string_view key,
                     std::span<const uint8_t> bytes) = 0;
    // The memory at `base` the dump gives under `name` ("B800").
    virtual void memory(std::string_view name, uint32_t base, uint32_t bytes) = 0;
};

} // namespace sim
