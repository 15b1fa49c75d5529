// The simulated BIOS's mode set and the video calls around it, observed
// through the adapters' registers, the BIOS data area, memory and the log.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "sim/cga/adapter.h"
#include "sim/ega_vga/adapter.h"
#include "sim/mda/adapter.h"
#include "sim_test_helpers.h"

using namespace sim_tests;

namespace {

enum class Target { Cga, Mda, EgaVga };

struct ModeCase {
    const char *preset;
    uint8_t mode;
    Target target;
    uint8_t mode_control; // 0465h and, on a CGA or MDA, the register
    uint8_t colour_select;
    uint8_t columns;
    uint16_t cursor;
    uint16_t crtc_base;
    std::array<uint8_t, 12> crtc; // R0-R11; R12-R15 are 0
    bool graphics;
};

constexpr std::array<uint8_t, 12> k40 = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06,
                                         0x19, 0x1C, 0x02, 0x07, 0x06, 0x07};
constexpr std::array<uint8_t, 12> k80 = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06,
                                         0x19, 0x1C, 0x02, 0x07, 0x06, 0x07};
constexpr std::array<uint8_t, 12> kGr = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06,
                                         0x64, 0x70, 0x02, 0x01, 0x06, 0x07};
constexpr std::array<uint8_t, 12> kMono = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                           0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

std::ostream &operator<<(std::ostream &out, const ModeCase &c) {
    return out << c.preset << " mode " << int(c.mode);
}

// Fills every video window with a pattern the mode set must wipe.
void scribble_video_memory(sim::Machine &m) {
    for (uint32_t a = 0xA0000; a < 0xC0000; ++a)
        m.write_memory(a, 0x5A);
}

class ModeSet : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeSet, ProgramsTheAdapterAndTheDataAreaAndClearsMemory) {
    const ModeCase &c = GetParam();
    // Start from a mode of the other kind so that every value must change.
    int other = c.target == Target::Mda ? 7 : (c.graphics ? 3 : 4);
    sim::Machine m(machine_options(c.preset, other));
    scribble_video_memory(m);
    m.clear_log();

    set_mode(m, c.mode);

    EXPECT_EQ(bda(m, 0x49), c.mode);
    EXPECT_EQ(bda_word(m, 0x4A), c.columns);
    EXPECT_EQ(bda(m, 0x62), 0);
    EXPECT_EQ(bda_word(m, 0x50), 0); // page 0 cursor at the top left
    EXPECT_EQ(bda_word(m, 0x60), c.cursor);
    EXPECT_EQ(bda_word(m, 0x63), c.crtc_base);
    if (c.mode != 0x13) {
        EXPECT_EQ(bda(m, 0x65), c.mode_control);
        EXPECT_EQ(bda(m, 0x66), c.colour_select);
    }

    uint16_t blank = c.graphics ? 0x0000 : 0x0720;
    uint32_t start = 0, length = 0;
    switch (c.target) {
    case Target::Cga: {
        const sim::CgaState *cga = sim::cga_state(m.video_cards());
        ASSERT_NE(cga, nullptr);
        EXPECT_EQ(cga->mode_control, c.mode_control);
        EXPECT_EQ(cga->colour_select, c.colour_select);
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(cga->crtc.regs[r], r < 12 ? c.crtc[r] : 0) << "R" << r;
        for (int p = 0; p < (cga->has_planes ? 4 : 1); ++p)
            for (size_t k = 0; k < 0x4000; ++k)
                ASSERT_EQ(cga->planes[p][k], uint8_t(k & 1 ? blank >> 8 : blank))
                    << "plane " << p << " byte " << k;
        start = 0xB8000, length = 0x8000;
        break;
    }
    case Target::Mda: {
        const sim::MdaState *mda = sim::mda_state(m.video_cards());
        ASSERT_NE(mda, nullptr);
        EXPECT_EQ(mda->mode_control, c.mode_control);
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(mda->crtc.regs[r], r < 12 ? c.crtc[r] : 0) << "R" << r;
        start = 0xB0000, length = 0x8000;
        break;
    }
    case Target::EgaVga: {
        const sim::EgaVgaState *ev = sim::ega_vga_state(m.video_cards());
        ASSERT_NE(ev, nullptr);
        // The addressing the miscellaneous output register gives matches
        // the CRT controller base the data area records.
        EXPECT_EQ((ev->misc_output & 0x01) != 0, c.crtc_base == 0x3D4);
        for (const PortAccess &w : port_writes(m))
            EXPECT_TRUE(w.port < 0x3D8 || w.port > 0x3D9)
                << "the adapter has no CGA registers to write: " << std::hex << w.port;
        start = c.mode == 0x13 ? 0xA0000 : c.mode == 7 ? 0xB0000 : 0xB8000;
        length = c.mode == 0x13 ? 64000 : 0x8000;
        break;
    }
    }
    for (uint32_t k = 0; k < length; ++k)
        ASSERT_EQ(m.read_memory(start + k), uint8_t(k & 1 ? blank >> 8 : blank))
            << std::hex << "at " << start + k;
}

INSTANTIATE_TEST_SUITE_P(
    Presets, ModeSet,
    ::testing::Values(
        ModeCase{"cga", 0, Target::Cga, 0x2C, 0x30, 40, 0x0607, 0x3D4, k40, false},
        ModeCase{"cga", 1, Target::Cga, 0x28, 0x30, 40, 0x0607, 0x3D4, k40, false},
        ModeCase{"cga", 2, Target::Cga, 0x2D, 0x30, 80, 0x0607, 0x3D4, k80, false},
        ModeCase{"cga", 3, Target::Cga, 0x29, 0x30, 80, 0x0607, 0x3D4, k80, false},
        ModeCase{"cga", 4, Target::Cga, 0x2A, 0x30, 40, 0x0607, 0x3D4, kGr, true},
        ModeCase{"cga", 5, Target::Cga, 0x2E, 0x30, 40, 0x0607, 0x3D4, kGr, true},
        ModeCase{"cga", 6, Target::Cga, 0x1E, 0x3F, 80, 0x0607, 0x3D4, kGr, true},
        ModeCase{"cga-planes", 6, Target::Cga, 0x1E, 0x3F, 80, 0x0607, 0x3D4, kGr, true},
        ModeCase{"cga-planes", 3, Target::Cga, 0x29, 0x30, 80, 0x0607, 0x3D4, k80, false},
        ModeCase{"mda", 7, Target::Mda, 0x29, 0x30, 80, 0x0B0C, 0x3B4, kMono, false},
        ModeCase{"cga+mda", 7, Target::Mda, 0x29, 0x30, 80, 0x0B0C, 0x3B4, kMono, false},
        ModeCase{"cga+mda", 5, Target::Cga, 0x2E, 0x30, 40, 0x0607, 0x3D4, kGr, true},
        ModeCase{"ega", 3, Target::EgaVga, 0x29, 0x30, 80, 0x0607, 0x3D4, {}, false},
        ModeCase{"ega", 6, Target::EgaVga, 0x1E, 0x3F, 80, 0x0607, 0x3D4, {}, true},
        ModeCase{"vga", 4, Target::EgaVga, 0x2A, 0x30, 40, 0x0607, 0x3D4, {}, true},
        ModeCase{"vga", 7, Target::EgaVga, 0x29, 0x30, 80, 0x0B0C, 0x3B4, {}, false},
        ModeCase{"vga", 0x13, Target::EgaVga, 0, 0, 40, 0x0607, 0x3D4, {}, true}));

TEST(ModeSet, OnAMonochromeOnlyMachineModes0To6SetMode7) {
    for (uint8_t mode : {0, 3, 4, 6}) {
        sim::Machine m(machine_options("mda"));
        m.write_memory(0xB0000, 'X');
        m.port_out(0x3B8, 0x00);
        m.clear_log();

        set_mode(m, mode);

        EXPECT_EQ(bda(m, 0x49), 7);
        EXPECT_EQ(bda_word(m, 0x4A), 80);
        EXPECT_EQ(bda_word(m, 0x63), 0x3B4);
        EXPECT_EQ(sim::mda_state(m.video_cards())->mode_control, 0x29);
        EXPECT_EQ(m.read_memory(0xB0000), 0x20);
        EXPECT_TRUE(m.log().back().known);
    }
}

TEST(ModeSet, TheVgaMonochromeModeMovesItsStatusPort) {
    sim::Machine m(machine_options("vga"));
    set_mode(m, 7);
    EXPECT_EQ(m.port_in(0x3DA), 0xFF);
    EXPECT_NE(m.port_in(0x3BA), 0xFF);
    set_mode(m, 3);
    EXPECT_NE(m.port_in(0x3DA), 0xFF);
    EXPECT_EQ(m.port_in(0x3BA), 0xFF);
}

TEST(ModeSetOrder, VideoOffThenCrtcThenTheRegistersOnACga) {
    sim::Machine m(machine_options("cga"));
    set_mode(m, 4);
    m.clear_log();

    set_mode(m, 3);

    std::vector<PortAccess> expected = {{0x3D8, 0x21}};
    for (uint8_t r = 0; r < 16; ++r) {
        expected.push_back({0x3D4, r});
        expected.push_back({0x3D5, r < 12 ? k80[r] : uint8_t(0)});
    }
    expected.push_back({0x3D8, 0x29});
    expected.push_back({0x3D9, 0x30});
    EXPECT_EQ(port_writes(m), expected);
    // The call itself is logged last, after what the BIOS did for it.
    EXPECT_EQ(m.log().back().kind, sim::LogEvent::Kind::Interrupt);
}

TEST(ModeSetOrder, TheMdaHasNoColourSelectToWrite) {
    sim::Machine m(machine_options("mda"));
    m.clear_log();

    set_mode(m, 7);

    auto writes = port_writes(m);
    ASSERT_EQ(writes.size(), 34u);
    EXPECT_EQ(writes.front(), (PortAccess{0x3B8, 0x21}));
    EXPECT_EQ(writes.back(), (PortAccess{0x3B8, 0x29}));
}

TEST(ModeSet, VgaMode13hLeavesTheRegisterCopiesAlone) {
    sim::Machine m(machine_options("vga"));
    set_mode(m, 6);
    set_mode(m, 0x13);
    EXPECT_EQ(bda(m, 0x65), 0x1E);
    EXPECT_EQ(bda(m, 0x66), 0x3F);
}

TEST(ModeSet, BitSevenOfTheModeKeepsVideoMemory) {
    sim::Machine m(machine_options("cga"));
    m.write_memory(0xB8000, 'X');
    m.write_memory(0xBBFFF, 0x4E);

    set_mode(m, 0x84);

    EXPECT_EQ(bda(m, 0x49), 4);
    EXPECT_EQ(sim::cga_state(m.video_cards())->mode_control, 0x2A);
    EXPECT_EQ(m.read_memory(0xB8000), 'X');
    EXPECT_EQ(m.read_memory(0xBBFFF), 0x4E);
}

struct RefusedCase {
    const char *preset;
    uint8_t mode;
};

class RefusedMode : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedMode, ChangesNothingAndIsLoggedAsUnknown) {
    sim::Machine m(machine_options(GetParam().preset));
    m.write_memory(0xB8000, 'X');
    m.write_memory(0xB0000, 'Y');
    std::vector<uint8_t> data_area;
    for (uint16_t k = 0; k < 0x100; ++k)
        data_area.push_back(bda(m, k));
    const sim::CgaState *cga = sim::cga_state(m.video_cards());
    sim::CgaState cga_before = cga ? *cga : sim::CgaState{};
    m.clear_log();

    sim::CpuRegisters regs = call(m, 0x10, GetParam().mode);

    EXPECT_EQ(regs.ax, GetParam().mode);
    for (uint16_t k = 0; k < 0x100; ++k)
        ASSERT_EQ(bda(m, k), data_area[k]) << "0040:" << std::hex << k;
    if (cga) {
        EXPECT_EQ(cga->mode_control, cga_before.mode_control);
        EXPECT_EQ(cga->crtc.regs, cga_before.crtc.regs);
    }
    EXPECT_EQ(m.read_memory(0xB8000) == 'X', sim::cga_state(m.video_cards()) != nullptr ||
                                                 sim::ega_vga_state(m.video_cards()) != nullptr);
    EXPECT_EQ(m.read_memory(0xB0000) == 'Y', sim::mda_state(m.video_cards()) != nullptr);
    ASSERT_EQ(m.log().size(), 1u);
    EXPECT_FALSE(m.log()[0].known);
}

INSTANTIATE_TEST_SUITE_P(Presets, RefusedMode,
                         ::testing::Values(RefusedCase{"cga", 7}, RefusedCase{"cga-planes", 7},
                                           RefusedCase{"mda", 0x13}, RefusedCase{"mda", 8},
                                           RefusedCase{"cga", 0x13}, RefusedCase{"ega", 0x13},
                                           RefusedCase{"cga+mda", 0x13}, RefusedCase{"ega", 7},
                                           RefusedCase{"vga", 8}, RefusedCase{"cga", 8}));

TEST(TwoAdapters, EachModeReachesItsOwnAdapterAndTheOtherKeepsItsPicture) {
    sim::Machine m(machine_options("cga+mda", 7));
    m.write_memory(0xB0000, 'M');
    set_mode(m, 4);
    EXPECT_EQ(m.read_memory(0xB0000), 'M');
    EXPECT_EQ(sim::mda_state(m.video_cards())->mode_control, 0x29);
    EXPECT_EQ(sim::cga_state(m.video_cards())->mode_control, 0x2A);
    EXPECT_EQ(bda_word(m, 0x63), 0x3D4);
    EXPECT_EQ(bda_word(m, 0x10) & 0x30, 0x20);

    m.write_memory(0xB8000, 0x77);
    set_mode(m, 7);
    EXPECT_EQ(m.read_memory(0xB8000), 0x77);
    EXPECT_EQ(sim::cga_state(m.video_cards())->mode_control, 0x2A);
    EXPECT_EQ(bda(m, 0x49), 7);
    EXPECT_EQ(bda_word(m, 0x10) & 0x30, 0x30);
}

struct BootCase {
    const char *preset;
    int start_mode;
    uint8_t mode;
    uint16_t equipment_video;
};

class Boot : public ::testing::TestWithParam<BootCase> {};

TEST_P(Boot, LeavesTheMachineAsAfterItsModeSetWithAnEmptyLog) {
    sim::Machine m(machine_options(GetParam().preset, GetParam().start_mode));
    EXPECT_EQ(bda(m, 0x49), GetParam().mode);
    EXPECT_EQ(bda_word(m, 0x10) & 0x30, GetParam().equipment_video);
    EXPECT_TRUE(m.log().empty());
    sim::CpuRegisters regs = call(m, 0x10, 0x0F00);
    EXPECT_EQ(sim::lo(regs.ax), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, Boot,
    ::testing::Values(BootCase{"cga", -1, 3, 0x20}, BootCase{"mda", -1, 7, 0x30},
                      BootCase{"cga+mda", -1, 3, 0x20}, BootCase{"cga+mda", 7, 7, 0x30},
                      BootCase{"ega", -1, 3, 0x20}, BootCase{"vga", -1, 3, 0x20},
                      BootCase{"vga", 0x13, 0x13, 0x20}, BootCase{"cga-planes", 5, 5, 0x20}));

TEST(Boot, ThePresetNamesAreTheMachines) {
    for (const auto &name : sim::Machine::preset_names())
        EXPECT_NO_THROW(sim::Machine m(machine_options(name))) << name;
    EXPECT_EQ(sim::Machine::preset_names().size(), 6u);
}

TEST(Boot, AnUnknownPresetIsRefusedWithTheListOfMachines) {
    try {
        sim::Machine m(machine_options("hercules"));
        FAIL() << "built a machine that does not exist";
    } catch (const std::invalid_argument &error) {
        std::string message = error.what();
        EXPECT_NE(message.find("hercules"), std::string::npos);
        for (const auto &name : sim::Machine::preset_names())
            EXPECT_NE(message.find(name), std::string::npos) << name;
    }
}

TEST(Boot, AStartModeTheMachineLacksIsRefused) {
    EXPECT_THROW(sim::Machine(machine_options("cga", 7)), std::invalid_argument);
    EXPECT_THROW(sim::Machine(machine_options("mda", 0x13)), std::invalid_argument);
    EXPECT_THROW(sim::Machine(machine_options("ega", 0x13)), std::invalid_argument);
}

TEST(ModeQuery, ReportsModeColumnsAndPage) {
    sim::Machine m(machine_options("cga"));
    set_mode(m, 4);
    sim::CpuRegisters regs = call(m, 0x10, 0x0F00, 0xFFFF);
    EXPECT_EQ(regs.ax, 0x2804);
    EXPECT_EQ(sim::hi(regs.bx), 0);
    EXPECT_EQ(sim::lo(regs.bx), 0xFF);
}

struct CursorCase {
    const char *preset;
    uint16_t crtc_port;
    uint16_t shape_after_mode_set;
};

class Cursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(Cursor, ShapeAndPositionAreStoredAndProgrammed) {
    sim::Machine m(machine_options(GetParam().preset));
    EXPECT_EQ(call(m, 0x10, 0x0300).cx, GetParam().shape_after_mode_set);
    m.clear_log();

    call(m, 0x10, 0x0100, 0, 0x2B0C);
    call(m, 0x10, 0x0200, 0x0000, 0, 0x0305); // row 3, column 5

    uint16_t base = GetParam().crtc_port;
    uint16_t address = 3 * 80 + 5;
    std::vector<PortAccess> expected = {{base, 10}, {uint16_t(base + 1), 0x2B},
                                        {base, 11}, {uint16_t(base + 1), 0x0C},
                                        {base, 14}, {uint16_t(base + 1), uint8_t(address >> 8)},
                                        {base, 15}, {uint16_t(base + 1), uint8_t(address)}};
    EXPECT_EQ(port_writes(m), expected);
    sim::CpuRegisters regs = call(m, 0x10, 0x0300);
    EXPECT_EQ(regs.cx, 0x2B0C);
    EXPECT_EQ(regs.dx, 0x0305);
    EXPECT_EQ(bda_word(m, 0x60), 0x2B0C);
    EXPECT_EQ(bda_word(m, 0x50), 0x0305);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Cursor,
                         ::testing::Values(CursorCase{"cga", 0x3D4, 0x0607},
                                           CursorCase{"mda", 0x3B4, 0x0B0C}));

TEST(Cursor, PositionOfAnotherPageIsOnlyStored) {
    sim::Machine m(machine_options("cga"));
    m.clear_log();
    call(m, 0x10, 0x0200, 0x0200, 0, 0x0102);
    EXPECT_TRUE(port_writes(m).empty());
    EXPECT_EQ(call(m, 0x10, 0x0300, 0x0200).dx, 0x0102);
    EXPECT_EQ(call(m, 0x10, 0x0300, 0x0000).dx, 0x0000);
}

struct PaletteCase {
    uint16_t bx;
    uint8_t colour_select; // from mode 4's 30h
};

class CgaPalette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(CgaPalette, WritesTheColourSelectRegisterAndItsCopy) {
    sim::Machine m(machine_options("cga", 4));
    m.clear_log();
    call(m, 0x10, 0x0B00, GetParam().bx);
    EXPECT_EQ(port_writes(m), (std::vector<PortAccess>{{0x3D9, GetParam().colour_select}}));
    EXPECT_EQ(sim::cga_state(m.video_cards())->colour_select, GetParam().colour_select);
    EXPECT_EQ(bda(m, 0x66), GetParam().colour_select);
}

INSTANTIATE_TEST_SUITE_P(Calls, CgaPalette,
                         ::testing::Values(PaletteCase{0x0100, 0x10}, PaletteCase{0x0101, 0x30},
                                           PaletteCase{0x0102, 0x10}, PaletteCase{0x0103, 0x30},
                                           PaletteCase{0x001F, 0x3F}, PaletteCase{0x0004, 0x24},
                                           PaletteCase{0x00E1, 0x21}));

TEST(EgaPalette, ReachesTheAttributeControllerWithoutCgaPorts) {
    sim::Machine m(machine_options("ega", 4));
    m.clear_log();
    call(m, 0x10, 0x0B00, 0x0100);
    auto writes = port_writes(m);
    ASSERT_FALSE(writes.empty());
    for (const PortAccess &w : writes)
        EXPECT_EQ(w.port, 0x3C0) << "only the attribute controller";
    EXPECT_EQ(bda(m, 0x66), 0x10);
}

} // namespace
