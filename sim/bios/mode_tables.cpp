#include "sim/bios/mode_tables.h"

#include <stdexcept>
#include <string>

namespace sim {

namespace {

const CrtcTable kCrtc40x25 = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                              0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
const CrtcTable kCrtc80x25 = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                              0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
const CrtcTable kCrtcGraphics = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70,
                                 0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
const CrtcTable kCrtcMda = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                            0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};

// The EGA with an enhanced colour display. Text: 350 of 365 lines at
// 21.8 kHz, 8x14 cells. Graphics: the display's 200-line mode, 15.7 kHz
// lines, the same frame as a CGA (262 lines, 200 shown).
const EgaVgaCrtcTable kEga40x25 = {0x2D, 0x27, 0x2B, 0x2D, 0x28, 0x6D, 0x6C, 0x1F, 0x00,
                                   0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                                   0x5D, 0x14, 0x0F, 0x5E, 0x0A, 0xA3, 0xFF};
const EgaVgaCrtcTable kEga80x25 = {0x5B, 0x4F, 0x53, 0x37, 0x51, 0x5B, 0x6C, 0x1F, 0x00,
                                   0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                                   0x5D, 0x28, 0x0F, 0x5E, 0x0A, 0xA3, 0xFF};
const EgaVgaCrtcTable kEga320x200 = {0x37, 0x27, 0x2D, 0x37, 0x30, 0x14, 0x04, 0x11, 0x00,
                                     0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x24,
                                     0xC7, 0x14, 0x00, 0xE0, 0xF0, 0xA2, 0xFF};
const EgaVgaCrtcTable kEga640x200 = {0x70, 0x4F, 0x59, 0x2D, 0x5E, 0x06, 0x04, 0x11, 0x00,
                                     0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x23,
                                     0xC7, 0x28, 0x00, 0xDF, 0xEF, 0xC2, 0xFF};

// The VGA: 449-line frames at 31.5 kHz, 400 lines shown; text in 16-line
// cells, the 200-line graphics modes double-scanned. Register 11h bit 7
// set: registers 00h-07h protected.
const EgaVgaCrtcTable kVga40x25 = {0x2D, 0x27, 0x28, 0x90, 0x2B, 0xA0, 0xBF, 0x1F, 0x00,
                                   0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                   0x8F, 0x14, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
const EgaVgaCrtcTable kVga80x25 = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                   0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                   0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
const EgaVgaCrtcTable kVga320x200 = {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                                     0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                     0x8F, 0x14, 0x00, 0x96, 0xB9, 0xA2, 0xFF};
const EgaVgaCrtcTable kVga640x200 = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                     0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                     0x8F, 0x28, 0x00, 0x96, 0xB9, 0xC2, 0xFF};
const EgaVgaCrtcTable kVgaMono = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                  0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                  0x8F, 0x28, 0x0F, 0x96, 0xB9, 0xA3, 0xFF};
const EgaVgaCrtcTable kVga320x200x256 = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                         0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                         0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

const EgaVgaCrtcTable *const kEgaCrtc[7] = {&kEga40x25,   &kEga40x25,   &kEga80x25,  &kEga80x25,
                                            &kEga320x200, &kEga320x200, &kEga640x200};
const EgaVgaCrtcTable *const kVgaCrtc[8] = {&kVga40x25,   &kVga40x25,   &kVga80x25,   &kVga80x25,
                                            &kVga320x200, &kVga320x200, &kVga640x200, &kVgaMono};

// The sequencer, graphics controller and attribute controller values, and
// the miscellaneous output byte, of each mode. Text: odd/even memory at
// B800h (B000h in mode 7), characters in plane 0 and attributes in plane 1.
// Modes 4 and 5: odd/even graphics with the interleaved (CGA) shift, two
// planes. Mode 6: plane 0 alone, one bit a pixel. Mode 13h: chain-4 with
// the 256-colour shift. The EGA drives a 200-line colour display, whose
// intensity is the secondary green signal (bit 4): its palette registers
// hold the RGBI colours as 00h-07h and 10h-17h in the graphics modes; its
// 350-line text, like the VGA's text, the enhanced display's colours
// (rgbRGB), which the VGA's DAC is loaded to show.
constexpr AttributeTable attributes(std::array<uint8_t, 16> palette, uint8_t mode,
                                    uint8_t plane_enable, uint8_t panning) {
    AttributeTable t{};
    for (int i = 0; i < 16; ++i)
        t[i] = palette[i];
    t[0x10] = mode;
    t[0x12] = plane_enable;
    t[0x13] = panning;
    return t;
}

constexpr std::array<uint8_t, 16> kVgaColourPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// Modes 4 and 5: pixel values 0-3 are palette 1 (cyan, magenta, white) in
// high intensity over the background, 4-7 palette 0 (green, red, brown).
constexpr std::array<uint8_t, 16> kCga4ColourPalette = {
    0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr std::array<uint8_t, 16> kCga2ColourPalette = {
    0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
constexpr std::array<uint8_t, 16> kVgaMonoPalette = {
    0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr std::array<uint8_t, 16> kIdentityPalette = {0, 1, 2,  3,  4,  5,  6,  7,
                                                      8, 9, 10, 11, 12, 13, 14, 15};

constexpr GraphicsTable kGraphicsText = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
constexpr GraphicsTable kGraphicsMonoText = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0A, 0x00, 0xFF};
constexpr GraphicsTable kGraphicsCga4 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF};
constexpr GraphicsTable kGraphicsCga2 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF};
constexpr GraphicsTable kGraphics256 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};

const EgaVgaModeRegisters kEgaRegsText40 = {0xA7,
                                            {0x03, 0x0B, 0x03, 0x00, 0x03},
                                            kGraphicsText,
                                            attributes(kVgaColourPalette, 0x08, 0x0F, 0x00)};
const EgaVgaModeRegisters kEgaRegsText80 = {0xA7,
                                            {0x03, 0x01, 0x03, 0x00, 0x03},
                                            kGraphicsText,
                                            attributes(kVgaColourPalette, 0x08, 0x0F, 0x00)};
const EgaVgaModeRegisters kEgaRegs320x200 = {0x23,
                                             {0x03, 0x0B, 0x03, 0x00, 0x02},
                                             kGraphicsCga4,
                                             attributes(kCga4ColourPalette, 0x01, 0x03, 0x00)};
const EgaVgaModeRegisters kEgaRegs640x200 = {0x23,
                                             {0x03, 0x01, 0x01, 0x00, 0x06},
                                             kGraphicsCga2,
                                             attributes(kCga2ColourPalette, 0x01, 0x01, 0x00)};

const EgaVgaModeRegisters kVgaRegsText40 = {0x67,
                                            {0x03, 0x08, 0x03, 0x00, 0x02},
                                            kGraphicsText,
                                            attributes(kVgaColourPalette, 0x0C, 0x0F, 0x08)};
const EgaVgaModeRegisters kVgaRegsText80 = {0x67,
                                            {0x03, 0x00, 0x03, 0x00, 0x02},
                                            kGraphicsText,
                                            attributes(kVgaColourPalette, 0x0C, 0x0F, 0x08)};
const EgaVgaModeRegisters kVgaRegs320x200 = {0x63,
                                             {0x03, 0x09, 0x03, 0x00, 0x02},
                                             kGraphicsCga4,
                                             attributes(kCga4ColourPalette, 0x01, 0x03, 0x00)};
const EgaVgaModeRegisters kVgaRegs640x200 = {0x63,
                                             {0x03, 0x01, 0x01, 0x00, 0x06},
                                             kGraphicsCga2,
                                             attributes(kCga2ColourPalette, 0x01, 0x01, 0x00)};
const EgaVgaModeRegisters kVgaRegsMonoText = {0xA6,
                                              {0x03, 0x00, 0x03, 0x00, 0x02},
                                              kGraphicsMonoText,
                                              attributes(kVgaMonoPalette, 0x0E, 0x0F, 0x08)};
const EgaVgaModeRegisters kVgaRegs320x200x256 = {0x63,
                                                 {0x03, 0x01, 0x0F, 0x00, 0x0E},
                                                 kGraphics256,
                                                 attributes(kIdentityPalette, 0x41, 0x0F, 0x00)};

const EgaVgaModeRegisters *const kEgaModeRegisters[7] = {
    &kEgaRegsText40,  &kEgaRegsText40,  &kEgaRegsText80, &kEgaRegsText80,
    &kEgaRegs320x200, &kEgaRegs320x200, &kEgaRegs640x200};
const EgaVgaModeRegisters *const kVgaModeRegisters[8] = {
    &kVgaRegsText40,  &kVgaRegsText40,  &kVgaRegsText80,  &kVgaRegsText80,
    &kVgaRegs320x200, &kVgaRegs320x200, &kVgaRegs640x200, &kVgaRegsMonoText};

constexpr uint16_t kCgaCursor = 0x0607;
constexpr uint16_t kMdaCursor = 0x0B0C;

const VideoModeEntry kCgaModes[7] = {
    {0, 0x2C, 0x30, &kCrtc40x25, 40, 0x0800, false, kCgaCursor},
    {1, 0x28, 0x30, &kCrtc40x25, 40, 0x0800, false, kCgaCursor},
    {2, 0x2D, 0x30, &kCrtc80x25, 80, 0x1000, false, kCgaCursor},
    {3, 0x29, 0x30, &kCrtc80x25, 80, 0x1000, false, kCgaCursor},
    {4, 0x2A, 0x30, &kCrtcGraphics, 40, 0x4000, true, kCgaCursor},
    {5, 0x2E, 0x30, &kCrtcGraphics, 40, 0x4000, true, kCgaCursor},
    {6, 0x1E, 0x3F, &kCrtcGraphics, 80, 0x4000, true, kCgaCursor},
};
const VideoModeEntry kMdaMode = {7, 0x29, 0x30, &kCrtcMda, 80, 0x1000, false, kMdaCursor};

} // namespace

const VideoModeEntry *cga_mode_entry(int mode) {
    return mode >= 0 && mode <= 6 ? &kCgaModes[mode] : nullptr;
}

const VideoModeEntry &mda_mode_entry() {
    return kMdaMode;
}

CgaRegisters cga_registers_for_mode(int mode) {
    const VideoModeEntry *entry = cga_mode_entry(mode);
    if (!entry)
        throw std::invalid_argument("no CGA mode " + std::to_string(mode));
    CgaRegisters regs;
    regs.mode_control = entry->mode_control;
    regs.colour_select = entry->colour_select;
    regs.crtc.load(*entry->crtc);
    return regs;
}

MdaRegisters mda_registers_for_mode_7() {
    MdaRegisters regs;
    regs.mode_control = kMdaMode.mode_control;
    regs.crtc.load(*kMdaMode.crtc);
    return regs;
}

const EgaVgaCrtcTable *ega_vga_crtc_table(bool vga, int mode) {
    if (vga)
        return mode == 0x13 ? &kVga320x200x256 : mode >= 0 && mode <= 7 ? kVgaCrtc[mode] : nullptr;
    return mode >= 0 && mode <= 6 ? kEgaCrtc[mode] : nullptr;
}

const EgaVgaModeRegisters *ega_vga_mode_registers(bool vga, int mode) {
    if (vga)
        return mode == 0x13             ? &kVgaRegs320x200x256
               : mode >= 0 && mode <= 7 ? kVgaModeRegisters[mode]
                                        : nullptr;
    return mode >= 0 && mode <= 6 ? kEgaModeRegisters[mode] : nullptr;
}

} // namespace sim
