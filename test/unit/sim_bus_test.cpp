// The simulated machine's buses: which ports and memory windows exist on
// each machine, the log of port accesses and of memory writes outside the video memory, and the
// plane hardware's memory.
#include <gtest/gtest.h>

#include "sim/cga/adapter.h"
#include "sim/mda/adapter.h"
#include "sim_test_helpers.h"

using namespace sim_tests;

namespace {

struct NowhereCase {
    const char *preset;
    uint16_t port;
};

class PortToNowhere : public ::testing::TestWithParam<NowhereCase> {};

TEST_P(PortToNowhere, WriteIsLoggedButChangesNothingAndReadGivesFF) {
    sim::Machine m(machine_options(GetParam().preset));
    const sim::CgaState before_cga =
        sim::cga_state(m.video_cards()) ? *sim::cga_state(m.video_cards()) : sim::CgaState{};
    const sim::MdaState before_mda =
        sim::mda_state(m.video_cards()) ? *sim::mda_state(m.video_cards()) : sim::MdaState{};
    m.clear_log();

    m.port_out(GetParam().port, 0x00);

    EXPECT_EQ(m.port_in(GetParam().port), 0xFF);
    if (sim::cga_state(m.video_cards())) {
        EXPECT_EQ(sim::cga_state(m.video_cards())->mode_control, before_cga.mode_control);
        EXPECT_EQ(sim::cga_state(m.video_cards())->colour_select, before_cga.colour_select);
        EXPECT_EQ(sim::cga_state(m.video_cards())->crtc.regs, before_cga.crtc.regs);
        EXPECT_EQ(sim::cga_state(m.video_cards())->plane_write_mask, before_cga.plane_write_mask);
    }
    if (sim::mda_state(m.video_cards())) {
        EXPECT_EQ(sim::mda_state(m.video_cards())->mode_control, before_mda.mode_control);
        EXPECT_EQ(sim::mda_state(m.video_cards())->crtc.regs, before_mda.crtc.regs);
    }
    ASSERT_EQ(m.log().size(), 2u);
    EXPECT_EQ(m.log()[0].kind, sim::LogEvent::Kind::PortWrite);
    EXPECT_EQ(m.log()[1].kind, sim::LogEvent::Kind::PortRead);
    EXPECT_EQ(m.log()[1].value, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Presets, PortToNowhere,
                         ::testing::Values(NowhereCase{"cga", 0x3B8}, NowhereCase{"cga", 0x3BA},
                                           NowhereCase{"cga", 0x3DD}, NowhereCase{"cga", 0x37A},
                                           NowhereCase{"mda", 0x3D8}, NowhereCase{"mda", 0x3DA},
                                           NowhereCase{"mda", 0x3D5}, NowhereCase{"ega", 0x3D8},
                                           NowhereCase{"vga", 0x3D9},
                                           NowhereCase{"cga-planes", 0x3DF},
                                           NowhereCase{"cga+mda", 0x3DD},
                                           NowhereCase{"cga+mda", 0x1234}));

TEST(Ports, WriteOnlyRegistersReadFFAndTheCrtcCursorRegistersReadBack) {
    sim::Machine m(machine_options("cga"));
    call(m, 0x10, 0x0200, 0, 0, 0x0102); // cursor at row 1, column 2: address 82
    EXPECT_EQ(m.port_in(0x3D8), 0xFF);
    EXPECT_EQ(m.port_in(0x3D9), 0xFF);
    EXPECT_EQ(m.port_in(0x3D4), 0xFF);
    m.port_out(0x3D4, 15);
    EXPECT_EQ(m.port_in(0x3D5), 82);
    m.port_out(0x3D4, 1);
    EXPECT_EQ(m.port_in(0x3D5), 0x00) << "R1 is write-only";
}

TEST(Ports, TheCrtcAnswersAtItsMirrorPortsAndKeepsOnlyItsRegisterBits) {
    sim::Machine m(machine_options("cga"));
    m.port_out(0x3D0, 9);
    m.port_out(0x3D1, 0xFF);
    EXPECT_EQ(sim::cga_state(m.video_cards())->crtc.regs[9], 0x1F);
    m.port_out(0x3D6, 4);
    m.port_out(0x3D7, 0x80);
    EXPECT_EQ(sim::cga_state(m.video_cards())->crtc.regs[4], 0x00);
    m.port_out(0x3D4, 0x12); // no R18
    m.port_out(0x3D5, 0x55);
    EXPECT_EQ(m.port_in(0x3D5), 0x00);
}

TEST(Ports, EachMachineReachesItsRegisters) {
    sim::Machine m(machine_options("cga+mda"));
    m.port_out(0x3D8, 0x1A);
    m.port_out(0x3D9, 0x05);
    m.port_out(0x3B8, 0x08);
    m.port_out(0x3B4, 10);
    m.port_out(0x3B5, 0x20);
    EXPECT_EQ(sim::cga_state(m.video_cards())->mode_control, 0x1A);
    EXPECT_EQ(sim::cga_state(m.video_cards())->colour_select, 0x05);
    EXPECT_EQ(sim::mda_state(m.video_cards())->mode_control, 0x08);
    EXPECT_EQ(sim::mda_state(m.video_cards())->crtc.regs[10], 0x20);
    EXPECT_EQ(sim::cga_state(m.video_cards())->crtc.regs[10], 0x06);
}

TEST(PortLog, RecordsTheInterruptFlagOfEachAccess) {
    sim::Machine m(machine_options("cga"));
    m.set_interrupt_flag(false);
    m.port_in(0x3DA);
    m.port_out(0x3D8, 0x09);
    m.set_interrupt_flag(true);
    m.port_out(0x3D9, 0x01);
    const auto &log = m.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[0].interrupts_enabled);
    EXPECT_FALSE(log[1].interrupts_enabled);
    EXPECT_TRUE(log[2].interrupts_enabled);
    EXPECT_EQ(log[1].port, 0x3D8);
    EXPECT_EQ(log[1].value, 0x09);
}

TEST(PortLog, KeepsNothingWhileLoggingIsOffButTheMachineStillWorks) {
    sim::Machine m(machine_options("cga"));
    m.set_logging(false);
    m.port_out(0x3D9, 0x05);
    sim::CpuRegisters regs;
    regs.ax = 0x0F00;
    m.interrupt(0x10, regs);
    m.write_memory(0x500, 1);
    EXPECT_TRUE(m.log().empty());
    EXPECT_EQ(sim::cga_state(m.video_cards())->colour_select, 0x05);
    EXPECT_EQ(regs.ax & 0xFF, 3);
    m.set_logging(true);
    m.port_out(0x3D9, 0x06);
    EXPECT_EQ(m.log().size(), 1u);
}

// Where a memory write lands: a video window the machine has (or one of the
// two BIOS bytes a program may keep its register values in) logs nothing;
// RAM elsewhere is a program's fault; a video window the machine lacks, or
// an address nothing decodes, is the open bus and harmless.
enum class Logged { Nothing, Ram, OpenBus };

struct WindowCase {
    const char *preset;
    int mode;
    uint32_t address;
    Logged logged;
};

class MemoryWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(MemoryWindow, WritesOutsideTheVideoWindowsAreLoggedByWhereTheyWent) {
    const WindowCase &c = GetParam();
    sim::Machine m(machine_options(c.preset, c.mode));
    m.clear_log();
    m.write_memory(c.address, 0x42);
    auto ram = events_of(m, sim::LogEvent::Kind::RamWrite);
    auto open_bus = events_of(m, sim::LogEvent::Kind::OpenBusWrite);
    EXPECT_EQ(ram.size(), c.logged == Logged::Ram ? 1u : 0u);
    EXPECT_EQ(open_bus.size(), c.logged == Logged::OpenBus ? 1u : 0u);
    if (c.logged == Logged::Nothing) {
        EXPECT_EQ(m.read_memory(c.address), 0x42);
        return;
    }
    const sim::LogEvent &event = c.logged == Logged::Ram ? ram.at(0) : open_bus.at(0);
    EXPECT_EQ(event.address, c.address);
    EXPECT_EQ(event.value, 0x42);
    // What the open bus took reads back as the undriven bus.
    if (c.logged == Logged::OpenBus) {
        EXPECT_EQ(m.read_memory(c.address), 0xFF);
    }
}

constexpr Logged kTaken = Logged::Nothing;
constexpr Logged kRam = Logged::Ram;
constexpr Logged kOpen = Logged::OpenBus;

INSTANTIATE_TEST_SUITE_P(
    Presets, MemoryWindow,
    ::testing::Values(
        WindowCase{"cga", -1, 0xB8000, kTaken}, WindowCase{"cga", -1, 0xBFFFF, kTaken},
        WindowCase{"cga", -1, 0xB0000, kOpen}, WindowCase{"cga", -1, 0xA0000, kOpen},
        WindowCase{"mda", -1, 0xB0FFF, kTaken}, WindowCase{"mda", -1, 0xB7FFF, kTaken},
        WindowCase{"mda", -1, 0xB8000, kOpen}, WindowCase{"cga+mda", -1, 0xB0000, kTaken},
        WindowCase{"cga+mda", -1, 0xB8000, kTaken}, WindowCase{"ega", -1, 0xBFFFF, kTaken},
        WindowCase{"ega", -1, 0xB7FFF, kOpen}, WindowCase{"vga", 0x13, 0xA0000, kTaken},
        WindowCase{"vga", 0x13, 0xAF9FF, kTaken}, WindowCase{"vga", 0x13, 0xB8000, kOpen},
        WindowCase{"vga", 3, 0xA0000, kOpen}, WindowCase{"cga-planes", -1, 0xB8000, kTaken},
        WindowCase{"cga", -1, 0x00465, kTaken}, WindowCase{"cga", -1, 0x00466, kTaken},
        WindowCase{"cga", -1, 0x00449, kRam}, WindowCase{"cga", -1, 0x00464, kRam},
        WindowCase{"cga", -1, 0x00467, kRam}, WindowCase{"cga", -1, 0x12345, kRam},
        WindowCase{"cga", -1, 0x9FFFF, kRam}, WindowCase{"cga", -1, 0xF0000, kOpen},
        WindowCase{"cga", -1, 0x100465, kTaken}));

TEST(ObservationLog, IsCutAtItsLimitAndCountsWhatItDropped) {
    sim::Machine m(machine_options("cga"));
    m.set_log_limit(3);
    for (int i = 0; i < 5; ++i)
        m.port_out(0x3D9, uint8_t(i));
    m.write_memory(0x500, 1);
    ASSERT_EQ(m.log().size(), 3u);
    EXPECT_EQ(m.log()[2].value, 2);
    EXPECT_EQ(m.log_dropped(), 3u);
    EXPECT_EQ(sim::cga_state(m.video_cards())->colour_select, 4); // the machine itself runs on
    m.clear_log();
    EXPECT_EQ(m.log_dropped(), 0u);
    m.port_out(0x3D9, 7);
    EXPECT_EQ(m.log().size(), 1u);
}

TEST(MemoryWindow, TheAdaptersMirrorTheirMemory) {
    sim::Machine m(machine_options("cga+mda"));
    m.write_memory(0xB8010, 0x11);
    m.write_memory(0xB0020, 0x22);
    EXPECT_EQ(m.read_memory(0xBC010), 0x11);
    EXPECT_EQ(sim::cga_state(m.video_cards())->memory()[0x10], 0x11);
    EXPECT_EQ(m.read_memory(0xB7020), 0x22);
    EXPECT_EQ(sim::mda_state(m.video_cards())->memory[0x20], 0x22);
    m.write_memory(0xBFFFF, 0x33);
    EXPECT_EQ(sim::cga_state(m.video_cards())->memory()[0x3FFF], 0x33);
}

TEST(MemoryWindow, RamHoldsWhatWasWrittenAndEmptyAddressesReadFF) {
    sim::Machine m(machine_options("mda"));
    m.write_memory(0x500, 0x9C);
    EXPECT_EQ(m.read_memory(0x500), 0x9C);
    EXPECT_EQ(m.read_memory(0xB8000), 0xFF);
    m.write_memory(0xC0000, 0x00);
    EXPECT_EQ(m.read_memory(0xC0000), 0xFF);
}

TEST(PlaneHardware, WritesGoToTheMaskedPlanesAndReadsFromTheSelectedOne) {
    sim::Machine m(machine_options("cga-planes", 6));
    ASSERT_TRUE(sim::cga_state(m.video_cards())->plane_mode_active());
    EXPECT_EQ(sim::cga_state(m.video_cards())->plane_write_mask, 0x0F);

    m.port_out(0x3DD, 0x05); // blue and red
    m.write_memory(0xB8100, 0xA5);
    m.port_out(0x3DD, 0xF2); // green; the high bits do not exist
    m.write_memory(0xB8101, 0x3C);

    const auto &planes = sim::cga_state(m.video_cards())->planes;
    EXPECT_EQ(sim::cga_state(m.video_cards())->plane_write_mask, 0x02);
    EXPECT_EQ(planes[0][0x100], 0xA5);
    EXPECT_EQ(planes[1][0x100], 0x00);
    EXPECT_EQ(planes[2][0x100], 0xA5);
    EXPECT_EQ(planes[3][0x100], 0x00);
    EXPECT_EQ(planes[1][0x101], 0x3C);
    EXPECT_EQ(planes[0][0x101], 0x00);

    for (uint8_t plane = 0; plane < 4; ++plane) {
        m.port_out(0x3DE, plane);
        EXPECT_EQ(m.read_memory(0xB8100), planes[plane][0x100]) << "plane " << int(plane);
    }
}

TEST(PlaneHardware, OutsideThePlaneModeItIsAPlainCga) {
    sim::Machine m(machine_options("cga-planes", 4));
    ASSERT_FALSE(sim::cga_state(m.video_cards())->plane_mode_active());
    m.port_out(0x3DD, 0x01);
    m.port_out(0x3DE, 0x02);
    m.write_memory(0xB8000, 0x81);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(sim::cga_state(m.video_cards())->planes[p][0], 0x81) << "plane " << p;
    m.write_memory(0xB8001, 0x7E);
    m.port_out(0x3DE, 0x03);
    EXPECT_EQ(m.read_memory(0xB8001), 0x7E);
}

TEST(PlaneHardware, EnteringThePlaneModeResetsTheMaskAndReadSelect) {
    sim::Machine m(machine_options("cga-planes", 4));
    m.port_out(0x3DD, 0x01);
    m.port_out(0x3DE, 0x02);
    m.port_out(0x3D8, 0x1A); // graphics and 640x200 from 320x200
    EXPECT_TRUE(sim::cga_state(m.video_cards())->plane_mode_active());
    EXPECT_EQ(sim::cga_state(m.video_cards())->plane_write_mask, 0x0F);
    EXPECT_EQ(sim::cga_state(m.video_cards())->plane_read_select, 0);

    // Staying in the combination keeps them.
    m.port_out(0x3DD, 0x04);
    m.port_out(0x3D8, 0x1E);
    EXPECT_EQ(sim::cga_state(m.video_cards())->plane_write_mask, 0x04);
}

TEST(PlaneHardware, APlainCgaHasNoPlanes) {
    sim::Machine m(machine_options("cga", 6));
    EXPECT_FALSE(sim::cga_state(m.video_cards())->has_planes);
    EXPECT_FALSE(sim::cga_state(m.video_cards())->plane_mode_active());
    m.port_out(0x3DD, 0x01);
    m.write_memory(0xB8000, 0xFF);
    EXPECT_EQ(m.read_memory(0xB8000), 0xFF);
    EXPECT_EQ(sim::cga_state(m.video_cards())->plane_write_mask, 0x0F);
}

} // namespace
