// The EGA's and VGA's registers beside the CRT controller, seen through their
// ports: what the BIOS mode set leaves in them, the attribute controller's
// index/data flip-flop, the miscellaneous output register's choice of the
// CRT controller's ports, the VGA's DAC, the font the mode set puts in plane
// 2 and the BIOS cursor calls' CRT controller writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/ega_vga/adapter.h"
#include "sim/machine.h"
#include "sim/monitor/palettes.h"
#include "sim/video/character_rom.h"
#include "sim_test_helpers.h"

namespace {

using sim_tests::machine_options;

constexpr uint8_t kOpenBus = 0xFF;

uint8_t indexed(sim::Machine &m, uint16_t base, uint8_t index) {
    m.port_out(base, index);
    return m.port_in(uint16_t(base + 1));
}

// The attribute register `index` through 3C0h/3C1h, the flip-flop first set
// to the index by a read of the input status register.
uint8_t attribute(sim::Machine &m, uint8_t index, uint16_t status = 0x3DA) {
    m.port_in(status);
    m.port_out(0x3C0, uint8_t(index | 0x20));
    uint8_t value = m.port_in(0x3C1);
    m.port_in(status);
    return value;
}

// What a VGA BIOS mode set leaves, read back: the miscellaneous output
// (3CCh), sequencer clocking mode and memory mode, graphics mode and
// miscellaneous, attribute mode control and two palette registers.
struct ModeRegistersCase {
    int mode;
    uint8_t misc_output;
    uint8_t clocking, memory_mode;
    uint8_t graphics_mode, graphics_misc;
    uint8_t attribute_mode, palette_1, palette_6;
    uint16_t status;
};

class VgaModeRegisters : public testing::TestWithParam<ModeRegistersCase> {};

TEST_P(VgaModeRegisters, ReadBackAsTheModeSetLeftThem) {
    const ModeRegistersCase &c = GetParam();
    sim::Machine m(machine_options("vga", c.mode));
    EXPECT_EQ(m.port_in(0x3CC), c.misc_output);
    EXPECT_EQ(indexed(m, 0x3C4, 1), c.clocking);
    EXPECT_EQ(indexed(m, 0x3C4, 4), c.memory_mode);
    EXPECT_EQ(indexed(m, 0x3CE, 5), c.graphics_mode);
    EXPECT_EQ(indexed(m, 0x3CE, 6), c.graphics_misc);
    EXPECT_EQ(indexed(m, 0x3CE, 8), 0xFF) << "bit mask";
    EXPECT_EQ(attribute(m, 0x10, c.status), c.attribute_mode);
    EXPECT_EQ(attribute(m, 0x01, c.status), c.palette_1);
    EXPECT_EQ(attribute(m, 0x06, c.status), c.palette_6);
    // The BIOS's last index write let the picture show.
    m.port_in(c.status);
    EXPECT_EQ(m.port_in(0x3C0) & 0x20, 0x20);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VgaModeRegisters,
    testing::Values(ModeRegistersCase{3, 0x67, 0x00, 0x02, 0x10, 0x0E, 0x0C, 0x01, 0x14, 0x3DA},
                    ModeRegistersCase{1, 0x67, 0x08, 0x02, 0x10, 0x0E, 0x0C, 0x01, 0x14, 0x3DA},
                    ModeRegistersCase{4, 0x63, 0x09, 0x02, 0x30, 0x0F, 0x01, 0x13, 0x06, 0x3DA},
                    ModeRegistersCase{6, 0x63, 0x01, 0x06, 0x00, 0x0D, 0x01, 0x17, 0x17, 0x3DA},
                    ModeRegistersCase{7, 0xA6, 0x00, 0x02, 0x10, 0x0A, 0x0E, 0x08, 0x08, 0x3BA},
                    ModeRegistersCase{0x13, 0x63, 0x01, 0x0E, 0x40, 0x05, 0x41, 0x01, 0x06, 0x3DA}),
    [](const auto &info) { return "mode_" + std::to_string(info.param.mode); });

// The attribute controller's one port takes an index and a datum in turn;
// a read of the input status register makes the next write an index again.
struct FlipFlopCase {
    const char *name;
    std::vector<int> steps; // a byte written to 3C0h, or -1: read the input status register
    uint8_t palette_2, palette_4;
};

class AttributeFlipFlop : public testing::TestWithParam<FlipFlopCase> {};

TEST_P(AttributeFlipFlop, AlternatesAndIsResetByTheStatusRead) {
    const FlipFlopCase &c = GetParam();
    sim::Machine m(machine_options("vga", 3));
    m.port_in(0x3DA);
    for (int step : c.steps) {
        if (step < 0)
            m.port_in(0x3DA);
        else
            m.port_out(0x3C0, uint8_t(step));
    }
    EXPECT_EQ(attribute(m, 2), c.palette_2);
    EXPECT_EQ(attribute(m, 4), c.palette_4);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, AttributeFlipFlop,
    testing::Values(
        // Index then datum.
        FlipFlopCase{"index_then_data", {0x02, 0x3F}, 0x3F, 0x04},
        // The status read between index and datum: 04h is an index, 2Ah its datum.
        FlipFlopCase{"status_read_resets", {0x02, -1, 0x04, 0x2A}, 0x02, 0x2A},
        // Two pairs in a row without a status read.
        FlipFlopCase{"pairs_alternate", {0x02, 0x11, 0x04, 0x22}, 0x11, 0x22},
        // The second pair rewrites the first.
        FlipFlopCase{"same_index_twice", {0x02, 0x3F, 0x02, 0x04}, 0x04, 0x04}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AttributeFlipFlop, TheMonochromeStatusPortResetsItInMode7) {
    sim::Machine m(machine_options("vga", 7));
    m.port_in(0x3BA);
    m.port_out(0x3C0, 0x02);
    EXPECT_EQ(m.port_in(0x3DA), kOpenBus) << "3DAh is not decoded with mono addressing";
    m.port_out(0x3C0, 0x3F); // still the datum for 02h
    EXPECT_EQ(attribute(m, 2, 0x3BA), 0x3F);
}

TEST(MiscOutput, ItsAddressingBitMovesTheCrtcPorts) {
    sim::Machine m(machine_options("vga", 3));
    EXPECT_EQ(indexed(m, 0x3D4, 0x13), 0x28);
    m.port_out(0x3C2, 0x66); // monochrome addressing
    EXPECT_EQ(m.port_in(0x3D5), kOpenBus);
    EXPECT_EQ(indexed(m, 0x3B4, 0x13), 0x28);
    EXPECT_NE(m.port_in(0x3BA), kOpenBus);
}

TEST(VgaDac, LoadsAndReadsBackThreeLevelsAnEntry) {
    sim::Machine m(machine_options("vga", 0x13));
    m.port_out(0x3C8, 0x05);
    for (uint8_t level : {0x3F, 0x40 | 0x15, 0x2A}) // 6 bits kept
        m.port_out(0x3C9, level);
    m.port_out(0x3C9, 0x01); // the next entry's red: the index moved on
    EXPECT_EQ(m.port_in(0x3C8), 0x06);
    m.port_out(0x3C7, 0x05);
    std::vector<uint8_t> read;
    for (int k = 0; k < 4; ++k)
        read.push_back(m.port_in(0x3C9));
    // Entry 6 keeps the BIOS's brown (red 2Ah) until all three levels have
    // come.
    EXPECT_EQ(read, (std::vector<uint8_t>{0x3F, 0x15, 0x2A, 0x2A}));
}

TEST(EgaRegisters, AreWriteOnly) {
    sim::Machine m(machine_options("ega", 3));
    for (uint16_t port : {0x3C1, 0x3C5, 0x3C9, 0x3CC, 0x3CF})
        EXPECT_EQ(m.port_in(port), kOpenBus) << std::hex << port;
}

// The DAC as the VGA BIOS mode set loads it: the enhanced display's 64
// colours for the text modes, the 200-line display's for modes 4-6 (bit 4
// the intensity), grey levels for mode 7, the default palette in mode 13h.
struct DacCase {
    int mode;
    uint8_t entry;
    std::array<uint8_t, 3> levels;
};

class VgaDacAtModeSet : public testing::TestWithParam<DacCase> {};

TEST_P(VgaDacAtModeSet, HoldsTheModesColours) {
    const DacCase &c = GetParam();
    sim::Machine m(machine_options("vga", c.mode));
    m.port_out(0x3C7, c.entry);
    std::array<uint8_t, 3> read{};
    for (uint8_t &level : read)
        level = m.port_in(0x3C9);
    EXPECT_EQ(read, c.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, VgaDacAtModeSet,
    testing::Values(DacCase{3, 0x07, {0x2A, 0x2A, 0x2A}},
                    DacCase{3, 0x14, {0x2A, 0x15, 0x00}}, // brown
                    DacCase{3, 0x39, {0x15, 0x15, 0x3F}}, DacCase{3, 0x40, {0x00, 0x00, 0x00}},
                    DacCase{4, 0x14, {0x3F, 0x15, 0x15}}, DacCase{4, 0x06, {0x2A, 0x15, 0x00}},
                    DacCase{4, 0x16, {0x3F, 0x3F, 0x15}}, // yellow
                    DacCase{7, 0x08, {0x2A, 0x2A, 0x2A}}, DacCase{7, 0x18, {0x3F, 0x3F, 0x3F}},
                    DacCase{0x13, 40, {0x3F, 0x00, 0x00}}, DacCase{0x13, 29, {0x32, 0x32, 0x32}}),
    [](const auto &info) {
        return "mode_" + std::to_string(info.param.mode) + "_entry_" +
               std::to_string(info.param.entry);
    });

// All 64 entries an attribute controller output reaches show on the VGA
// what the same output shows on the EGA's display: its 64 colours in text,
// RGBI (bit 4 the intensity) in the 200-line modes.
TEST(VgaDacAtModeSet, ShowsWhatTheEgasDisplayShows) {
    for (int mode : {3, 4, 6}) {
        sim::Machine m(machine_options("vga", mode));
        m.port_out(0x3C7, 0);
        sim::DacColours dac{};
        for (int index = 0; index < 64; ++index)
            for (uint8_t &level : dac[index])
                level = m.port_in(0x3C9);
        std::array<sim::Rgb, 256> shown = sim::dac_table(dac);
        for (int v = 0; v < 64; ++v) {
            int rgbi = (v & 7) | ((v & 0x10) ? 8 : 0);
            sim::Rgb want = mode == 3 ? sim::palette_colour(sim::PaletteKind::Ega64, v)
                                      : sim::rgbi_colour(rgbi);
            EXPECT_EQ(shown[v], want) << "mode " << mode << " output " << v;
        }
    }
}

// The font the mode set loads into plane 2, read back through the CPU's
// window with plane 2 selected: each code a 32-byte slot, the lines past
// the glyph's zero. The text stays at B800h, odd/even, afterwards.
TEST(FontInPlane2, IsTheCardsRomFont) {
    for (const char *preset : {"vga", "ega"}) {
        sim::Machine m(machine_options(preset, 3));
        EXPECT_EQ(m.read_memory(0xB8000), 0x20) << preset;
        m.port_out(0x3C4, 0x04), m.port_out(0x3C5, 0x06); // odd/even off
        m.port_out(0x3CE, 0x04), m.port_out(0x3CF, 0x02); // read plane 2
        m.port_out(0x3CE, 0x05), m.port_out(0x3CF, 0x00);
        m.port_out(0x3CE, 0x06), m.port_out(0x3CF, 0x04); // A000h, 64 KB
        bool vga = std::string(preset) == "vga";
        int lines = vga ? sim::kVgaGlyphRows : sim::kMdaGlyphRows;
        const uint8_t *rom = vga ? sim::vga_font_rom() : sim::mda_font_rom();
        for (int code : {0x41, 0xDB, 0xFE})
            for (int line = 0; line < 32; ++line)
                EXPECT_EQ(m.read_memory(uint32_t(0xA0000 + code * 32 + line)),
                          line < lines ? rom[code * lines + line] : 0)
                    << preset << " code " << code << " line " << line;
        EXPECT_EQ(sim_tests::bda(m, 0x85), lines) << preset;
    }
}

// The BIOS cursor calls write the card's CRT controller: the shape with
// the cursor emulation of a taller cell (a CGA-style 0607h becomes the
// cell's lines near its bottom), 20h for no cursor; the position as a
// character address.
struct CursorCase {
    const char *preset;
    int mode;
    uint16_t shape;
    uint8_t start, end;
};

class BiosCursor : public testing::TestWithParam<CursorCase> {};

TEST_P(BiosCursor, ReachesTheCrtController) {
    const CursorCase &c = GetParam();
    sim::Machine m(machine_options(c.preset, c.mode));
    sim_tests::call(m, 0x10, 0x0100, 0, c.shape);
    sim_tests::call(m, 0x10, 0x0200, 0, 0, 0x0102); // row 1, column 2
    const sim::EgaVgaCrtc &crtc = sim::ega_vga_state(m.video_cards())->crtc;
    EXPECT_EQ(crtc[sim::EgaVgaCrtcRegister::CursorStart], c.start);
    EXPECT_EQ(crtc[sim::EgaVgaCrtcRegister::CursorEnd], c.end);
    int columns = c.mode < 2 ? 40 : 80;
    EXPECT_EQ(crtc[sim::EgaVgaCrtcRegister::CursorLocationH] << 8 |
                  crtc[sim::EgaVgaCrtcRegister::CursorLocationL],
              columns + 2);
    EXPECT_EQ(sim_tests::bda_word(m, 0x60), c.shape);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BiosCursor,
                         testing::Values(CursorCase{"vga", 3, 0x0607, 0x0D, 0x0E},
                                         CursorCase{"vga", 3, 0x0007, 0x00, 0x0E},
                                         CursorCase{"vga", 3, 0x2000, 0x20, 0x00},
                                         CursorCase{"vga", 3, 0x000F, 0x00, 0x0F},
                                         CursorCase{"vga", 7, 0x0607, 0x0D, 0x0E},
                                         CursorCase{"ega", 3, 0x0607, 0x0B, 0x0C},
                                         CursorCase{"ega", 1, 0x0103, 0x01, 0x03}),
                         [](const auto &info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "%s_mode_%d_%04X", info.param.preset,
                                           info.param.mode, info.param.shape);
                             return std::string(name);
                         });

// The CRT controller values the mode set leaves, read back on the VGA: the
// cell height (09h), the cursor (0Ah, 0Bh), the underline location (14h).
TEST(VgaCrtcAtModeSet, ReadsBackTheTextValues) {
    sim::Machine m(machine_options("vga", 3));
    EXPECT_EQ(indexed(m, 0x3D4, 0x09), 0x4F);
    EXPECT_EQ(indexed(m, 0x3D4, 0x0A), 0x0D);
    EXPECT_EQ(indexed(m, 0x3D4, 0x0B), 0x0E);
    EXPECT_EQ(indexed(m, 0x3D4, 0x14), 0x1F);
    sim::Machine mono(machine_options("vga", 7));
    EXPECT_EQ(indexed(mono, 0x3B4, 0x14), 0x0F);
}

} // namespace
