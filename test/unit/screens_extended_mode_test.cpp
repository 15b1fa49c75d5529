// The extended 640x200 16-colour plane mode: the probe, the switch in and
// out, the plane write mask and the 16-colour test screen.
#include "screens_fixture.h"
#include "sim/cga/adapter.h"

#include "data/pictures.h"
#include "far_data.h"
#include "screens/extended_mode.h"
#include "screens/graphics_tests.h"
#include "screens/test_160x100.h"
#include "screens/text_mode_test.h"

using namespace screen_tests;

namespace {

const uint16_t status_port = 0x3DA;
const uint16_t plane_status_port = 0x37A;
const uint16_t plane_mask_port = 0x3DD;

sim::MachineOptions options(const std::string &preset, sim::PlaneProbeAnswer probe,
                            int start_mode = 5) {
    sim::MachineOptions result;
    result.preset = preset;
    result.plane_probe = probe;
    result.start_mode = start_mode;
    return result;
}

std::vector<uint16_t> ports_read(const BoundMachine &m) {
    std::vector<uint16_t> out;
    for (const auto &event : m.port_reads())
        out.push_back(event.port);
    return out;
}

TEST(DetectExtendedMode, FindsThePlaneHardwareWithTwoReadsUnderInterruptsOff) {
    auto m = fresh_machine(options("cga-planes", sim::PlaneProbeAnswer::Normal));

    EXPECT_EQ(detect_extended_mode(), 1);

    auto calls = m->interrupts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, 0x15);
    EXPECT_EQ(calls[0].in.ax, 0x06FF);
    EXPECT_EQ(calls[0].in.bx, 0x0000);
    auto reads = m->port_reads();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].port, status_port);
    EXPECT_EQ(reads[1].port, plane_status_port);
    EXPECT_FALSE(reads[0].interrupts_enabled);
    EXPECT_FALSE(reads[1].interrupts_enabled);
    EXPECT_TRUE(m->machine().interrupt_flag());
    EXPECT_TRUE(m->port_writes().empty());
    EXPECT_TRUE(m->stray_writes().empty());
}

struct AbsentCase {
    const char *name;
    sim::MachineOptions machine;
    std::vector<uint16_t> reads;
};

class NoPlaneMode : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(NoPlaneMode, ProbeAnswersZeroAndLaterCallsKeepToPlainMode6) {
    auto m = fresh_machine(GetParam().machine);

    EXPECT_EQ(detect_extended_mode(), 0);
    EXPECT_EQ(ports_read(*m), GetParam().reads);
    EXPECT_TRUE(m->machine().interrupt_flag());

    m->machine().clear_log();
    set_plane_write_mask(0x0F);
    EXPECT_TRUE(m->port_writes().empty());

    enter_extended_mode();
    EXPECT_EQ(modes_set(*m), std::vector<int>{6});
    EXPECT_TRUE(m->port_reads().empty()); // no retrace wait
    EXPECT_EQ(m->bda(0x65), 0x1E);
    EXPECT_EQ(m->bda(0x66), 0x3F);

    leave_extended_mode();
    EXPECT_EQ(modes_set(*m), (std::vector<int>{6, 5}));
}

INSTANTIATE_TEST_SUITE_P(
    ProbeAnswers, NoPlaneMode,
    ::testing::Values(
        AbsentCase{"carry_set", options("cga-planes", sim::PlaneProbeAnswer::CarrySet), {}},
        AbsentCase{"bx_zero", options("cga-planes", sim::PlaneProbeAnswer::BxZero), {}},
        AbsentCase{"port_bit5_clear",
                   options("cga-planes", sim::PlaneProbeAnswer::PortBit5Clear),
                   {status_port, plane_status_port}},
        AbsentCase{"plain_cga", options("cga", sim::PlaneProbeAnswer::Normal), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DetectExtendedMode, PlainCgaAnswersInt15hWithCarrySet) {
    auto m = fresh_machine("cga", 5);
    detect_extended_mode();
    ASSERT_EQ(m->interrupts().size(), 1u);
    EXPECT_TRUE(m->interrupts()[0].out.carry);
}

TEST(ExtendedModeGuards, BeforeTheProbeNothingTouchesTheMachine) {
    auto m = fresh_machine(options("cga-planes", sim::PlaneProbeAnswer::Normal));

    enter_extended_mode();
    leave_extended_mode();
    set_plane_write_mask(0x0F);
    wait_vertical_retrace();

    EXPECT_TRUE(m->machine().log().empty());
}

struct MaskCase {
    uint8_t mask;
    uint8_t written;
};

class PlaneWriteMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PlaneWriteMask, WritesTheLowFourBitsTo3DDh) {
    auto m = fresh_machine(options("cga-planes", sim::PlaneProbeAnswer::Normal));
    ASSERT_EQ(detect_extended_mode(), 1);
    m->machine().clear_log();

    set_plane_write_mask(GetParam().mask);

    EXPECT_EQ(port_writes_to(*m, {plane_mask_port, 0x3D8, 0x3D9}),
              (std::vector<PortWrite>{{plane_mask_port, GetParam().written}}));
}

INSTANTIATE_TEST_SUITE_P(Masks, PlaneWriteMask,
                         ::testing::Values(MaskCase{0x1F, 0x0F}, MaskCase{0xF0, 0x00},
                                           MaskCase{0x04, 0x04}, MaskCase{0xFF, 0x0F}));

TEST(WaitVerticalRetrace, EndsOnTheFirstReadInsideANewRetrace) {
    auto m = fresh_machine(options("cga-planes", sim::PlaneProbeAnswer::Normal));
    ASSERT_EQ(detect_extended_mode(), 1);
    for (int call = 0; call < 3; ++call) { // the second and third start inside a retrace
        m->machine().clear_log();
        wait_vertical_retrace();
        auto reads = m->port_reads();
        ASSERT_GE(reads.size(), 2u);
        size_t k = 0;
        while (k < reads.size() && (reads[k].value & 0x08))
            ++k; // the end of a retrace that was under way
        ASSERT_LT(k, reads.size() - 1) << "no read outside the retrace before the last";
        for (; k + 1 < reads.size(); ++k)
            ASSERT_FALSE(reads[k].value & 0x08);
        EXPECT_TRUE(reads.back().value & 0x08);
        for (const auto &read : reads)
            EXPECT_EQ(read.port, status_port);
    }
}

TEST(EnterExtendedMode, SwitchesBothRegistersInsideOneStretchWithInterruptsOff) {
    auto m = fresh_machine(options("cga-planes", sim::PlaneProbeAnswer::Normal));
    ASSERT_EQ(detect_extended_mode(), 1);
    m->machine().clear_log();

    enter_extended_mode();

    EXPECT_EQ(modes_set(*m), std::vector<int>{6});
    EXPECT_EQ(video_interrupts(*m, 0x0F).size(), 1u);
    // After the mode set: the retrace wait, then the two register writes.
    const auto &log = m->machine().log();
    size_t mode_set = 0;
    for (size_t k = 0; k < log.size(); ++k)
        if (log[k].kind == sim::LogEvent::Kind::Interrupt)
            mode_set = k;
    std::vector<sim::LogEvent> after(log.begin() + long(mode_set) + 1, log.end());
    ASSERT_GE(after.size(), 4u);
    const auto &control = after[after.size() - 2];
    const auto &colour = after[after.size() - 1];
    const auto &last_read = after[after.size() - 3];
    EXPECT_EQ(last_read.kind, sim::LogEvent::Kind::PortRead);
    EXPECT_EQ(last_read.port, status_port);
    EXPECT_TRUE(last_read.value & 0x08);
    EXPECT_TRUE(last_read.interrupts_enabled);
    EXPECT_EQ(control.port, 0x3D8);
    EXPECT_EQ(control.value, 0x1E | 0x10);
    EXPECT_FALSE(control.interrupts_enabled);
    EXPECT_EQ(colour.port, 0x3D9);
    EXPECT_EQ(colour.value, 0x0F);
    EXPECT_FALSE(colour.interrupts_enabled);
    EXPECT_TRUE(m->machine().interrupt_flag());

    EXPECT_EQ(m->bda(0x65), 0x1E);
    EXPECT_EQ(m->bda(0x66), 0x0F);
    EXPECT_EQ(sim::cga_state(m->machine().video_cards())->mode_control, m->bda(0x65));
    EXPECT_EQ(sim::cga_state(m->machine().video_cards())->colour_select, m->bda(0x66));
    EXPECT_TRUE(sim::cga_state(m->machine().video_cards())->plane_mode_active());
}

// The plane picture that a plane must hold after the test screen's copy.
void expect_plane(const sim::ZeroFilled<sim::kCgaMemorySize> &plane, const FarData &image,
                  const char *name) {
    for (size_t k = 0; k < 0x4000 - 0x140; ++k) {
        size_t offset = 0x140 + k;
        if (offset >= 0x2000 && offset < 0x2140)
            continue; // odd lines of the status band
        uint8_t expected = k < image.length ? image.bytes[k] : 0;
        ASSERT_EQ(plane[offset], expected) << name << " byte " << k;
    }
}

class Screen640x200x16 : public ::testing::Test {
  protected:
    void SetUp() override {
        m = fresh_machine(options("cga-planes", sim::PlaneProbeAnswer::Normal));
        ASSERT_EQ(detect_extended_mode(), 1);
        m->machine().clear_log();
    }
    void run() {
        m->key_names({"Esc"});
        run_test_screen([] { test_640x200x16_mode(); });
    }
    std::unique_ptr<BoundMachine> m;
};

TEST_F(Screen640x200x16, WritesEachPlaneUnderItsOwnMaskThenAllFour) {
    const sim::CgaState *cga = sim::cga_state(m->machine().video_cards());
    std::array<sim::ZeroFilled<sim::kCgaMemorySize>, 4> planes;
    bool active = false;
    m->at_next_key_wait([&] {
        planes = cga->planes;
        active = cga->plane_mode_active();
    });
    run();

    EXPECT_TRUE(active);
    EXPECT_EQ(port_writes_to(*m, {plane_mask_port}),
              (std::vector<PortWrite>{{plane_mask_port, 1},
                                      {plane_mask_port, 2},
                                      {plane_mask_port, 4},
                                      {plane_mask_port, 8},
                                      {plane_mask_port, 0x0F}}));
    expect_plane(planes[0], plane_image_blue, "blue");
    expect_plane(planes[1], plane_image_green, "green");
    expect_plane(planes[2], plane_image_red, "red");
    expect_plane(planes[3], plane_image_intensity, "intensity");
    EXPECT_EQ(plane_image_intensity.length, 16000);
    // The status line went to all four planes alike.
    for (int p = 1; p < 4; ++p)
        for (uint16_t bank : {0, 0x2000})
            for (uint16_t k = 0; k < 0x140; ++k)
                ASSERT_EQ(planes[p][bank + k], planes[0][bank + k]) << "plane " << p;
    std::vector<uint8_t> shown(planes[0].begin(), planes[0].end());
    EXPECT_TRUE(graphics_status_shows(shown, status_text(0x1E, 0x0F)));
}

TEST_F(Screen640x200x16, KeyFourLeavesThePlaneModeAndTheStatusFollows) {
    auto shots = snapshots();
    m->keys({'4'});
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000);
    run();

    ASSERT_EQ(shots->taken.size(), 1u);
    EXPECT_TRUE(graphics_status_shows(shots->taken[0], status_text(0x0E, 0x0F)));
    auto writes = port_writes_to(*m, {0x3D8});
    EXPECT_NE(std::find(writes.begin(), writes.end(), PortWrite{0x3D8, 0x0E}), writes.end());
}

TEST_F(Screen640x200x16, EscRestoresTheModeSavedBeforeTheTestWhateverWasFlipped) {
    m->keys({'4', '1', '0', 'f', 'd'});
    run();

    EXPECT_EQ(modes_set(*m), (std::vector<int>{6, 5, 5}));
    EXPECT_EQ(m->bda(0x49), 5);
    EXPECT_EQ(m->bda(0x65), 0x2E);
    EXPECT_FALSE(sim::cga_state(m->machine().video_cards())->plane_mode_active());
    // The mask stays as the test left it.
    EXPECT_EQ(port_writes_to(*m, {plane_mask_port}).back().value, 0x0F);
}

// Interrupts are off for two stretches only: the probe's two port reads and
// the plane switch's two register writes. Every other access of every test
// screen, key loop and way back to the UI runs with them on.
struct MaskedAccess {
    sim::LogEvent::Kind kind;
    uint16_t port;
    bool operator==(const MaskedAccess &other) const {
        return kind == other.kind && port == other.port;
    }
};

std::ostream &operator<<(std::ostream &out, const MaskedAccess &access) {
    return out << int(access.kind) << "@" << std::hex << access.port;
}

struct InterruptFlagCase {
    const char *name;
    sim::MachineOptions machine;
    void (*screen)();
    std::vector<MaskedAccess> masked;
};

void PrintTo(const InterruptFlagCase &param, std::ostream *out) {
    *out << param.name;
}

class InterruptFlag : public ::testing::TestWithParam<InterruptFlagCase> {};

TEST_P(InterruptFlag, IsOffOnlyForTheProbeReadsAndThePlaneSwitch) {
    const InterruptFlagCase &param = GetParam();
    auto m = fresh_machine(param.machine);
    m->keys({'4', 'a', '5', 'h'});
    m->key_names({"Esc"});

    detect_extended_mode();
    run_test_screen(param.screen);

    std::vector<MaskedAccess> masked;
    for (const auto &event : m->machine().log())
        if (!event.interrupts_enabled)
            masked.push_back({event.kind, event.port});
    EXPECT_EQ(masked, param.masked);
    EXPECT_TRUE(m->machine().interrupt_flag());
}

const MaskedAccess probe_status_read{sim::LogEvent::Kind::PortRead, status_port};
const MaskedAccess probe_plane_read{sim::LogEvent::Kind::PortRead, plane_status_port};
const MaskedAccess mode_control_write{sim::LogEvent::Kind::PortWrite, 0x3D8};
const MaskedAccess colour_select_write{sim::LogEvent::Kind::PortWrite, 0x3D9};

INSTANTIATE_TEST_SUITE_P(
    TestScreens, InterruptFlag,
    ::testing::Values(InterruptFlagCase{"text_mode_3",
                                        options("cga", sim::PlaneProbeAnswer::Normal),
                                        [] { test_text_mode(3); },
                                        {}},
                      InterruptFlagCase{"mode_4",
                                        options("cga", sim::PlaneProbeAnswer::Normal),
                                        [] { test_320x200_mode(4); },
                                        {}},
                      InterruptFlagCase{"mode_6_two_colours",
                                        options("cga-planes", sim::PlaneProbeAnswer::PortBit5Clear),
                                        [] { test_640x200_mode(); },
                                        {probe_status_read, probe_plane_read}},
                      InterruptFlagCase{"mode_160x100",
                                        options("cga", sim::PlaneProbeAnswer::Normal),
                                        [] { test_160x100_mode(); },
                                        {}},
                      InterruptFlagCase{"plane_mode",
                                        options("cga-planes", sim::PlaneProbeAnswer::Normal),
                                        [] { test_640x200x16_mode(); },
                                        {probe_status_read, probe_plane_read, mode_control_write,
                                         colour_select_write}},
                      InterruptFlagCase{"plane_mode_absent",
                                        options("cga-planes", sim::PlaneProbeAnswer::PortBit5Clear),
                                        [] { test_640x200x16_mode(); },
                                        {probe_status_read, probe_plane_read}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
