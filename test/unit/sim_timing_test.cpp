// The simulated machine's time: frames counted from CPU time, and the
// status ports that show the beam.
#include <gtest/gtest.h>

#include <utility>

#include "sim_test_helpers.h"

using namespace sim_tests;

namespace {

// Reads a status port until `bit` has the wanted state; the number of reads.
int reads_until(sim::Machine &m, uint16_t port, uint8_t bit, bool set, int limit = 200000) {
    for (int k = 1; k <= limit; ++k)
        if (bool(m.port_in(port) & bit) == set)
            return k;
    return -1;
}

struct RetraceCase {
    const char *preset;
    int mode;
    uint16_t port;
    double frame_hz;
};

class VerticalRetrace : public ::testing::TestWithParam<RetraceCase> {};

// Each status read costs one microsecond, so reads between retrace starts
// measure the frame.
TEST_P(VerticalRetrace, ComesOnceAFrameAtTheAdaptersRate) {
    sim::Machine m(machine_options(GetParam().preset, GetParam().mode));
    uint16_t port = GetParam().port;
    const uint8_t bit = 0x08;
    ASSERT_GT(reads_until(m, port, bit, false), 0);
    ASSERT_GT(reads_until(m, port, bit, true), 0);
    int in_retrace = reads_until(m, port, bit, false);
    int rest = reads_until(m, port, bit, true);
    ASSERT_GT(in_retrace, 0);
    ASSERT_GT(rest, 0);
    double frame_us = in_retrace + rest;
    EXPECT_NEAR(1e6 / frame_us, GetParam().frame_hz, 0.5);
    EXPECT_LT(in_retrace, rest / 10) << "the retrace is a short part of the frame";
}

INSTANTIATE_TEST_SUITE_P(Adapters, VerticalRetrace,
                         ::testing::Values(RetraceCase{"cga", 3, 0x3DA, 59.92},
                                           RetraceCase{"cga", 4, 0x3DA, 59.92},
                                           RetraceCase{"cga", 0, 0x3DA, 59.92},
                                           RetraceCase{"cga-planes", 6, 0x3DA, 59.92},
                                           RetraceCase{"ega", 3, 0x3DA, 59.92},
                                           RetraceCase{"vga", 0x13, 0x3DA, 70.09}));

TEST(VerticalRetrace, TheCgaRetraceLastsSixteenLinesFromTheSyncRow) {
    sim::Machine m(machine_options("cga", 3));
    ASSERT_GT(reads_until(m, 0x3DA, 0x08, true), 0);
    int in_retrace = reads_until(m, 0x3DA, 0x08, false);
    EXPECT_NEAR(in_retrace, 16 * 63.7, 3);
}

TEST(VerticalRetrace, FollowsTheCrtcProgramming) {
    // The 160x100 set-up keeps 262 lines a frame: still about 60 Hz.
    sim::Machine m(machine_options("cga", 3));
    for (auto [reg, value] : {std::pair{1, 0x50}, {4, 0x7F}, {6, 0x64}, {7, 0x70}, {9, 0x01}}) {
        m.port_out(0x3D4, uint8_t(reg));
        m.port_out(0x3D5, uint8_t(value));
    }
    ASSERT_GT(reads_until(m, 0x3DA, 0x08, true), 0);
    int in_retrace = reads_until(m, 0x3DA, 0x08, false);
    int rest = reads_until(m, 0x3DA, 0x08, true);
    EXPECT_NEAR(1e6 / (in_retrace + rest), 59.92, 0.5);
    // A vertical total of 64 rows halves the frame.
    m.port_out(0x3D4, 4);
    m.port_out(0x3D5, 0x3F);
    m.port_out(0x3D4, 7);
    m.port_out(0x3D5, 0x38);
    ASSERT_GT(reads_until(m, 0x3DA, 0x08, true), 0);
    in_retrace = reads_until(m, 0x3DA, 0x08, false);
    rest = reads_until(m, 0x3DA, 0x08, true);
    EXPECT_NEAR(1e6 / (in_retrace + rest), 1e9 / (63695.0 * 134), 0.5);
}

TEST(DisplayEnable, Bit0IsSetOutsideTheActiveAreaOnly) {
    sim::Machine m(machine_options("cga", 3));
    int set = 0, clear = 0;
    for (int k = 0; k < 16688 * 3; ++k) {
        uint8_t status = m.port_in(0x3DA);
        (status & 0x01 ? set : clear)++;
        if (status & 0x08) {
            ASSERT_TRUE(status & 0x01) << "retrace inside the active area";
        }
    }
    // 200 of 262 lines, 640 of 912 dots a line are active.
    double active = double(clear) / (set + clear);
    EXPECT_NEAR(active, 200.0 / 262 * 640 / 912, 0.01);
}

TEST(HorizontalSync, TheMdaStatusShowsItOnceALine) {
    sim::Machine m(machine_options("mda"));
    ASSERT_GT(reads_until(m, 0x3BA, 0x01, true), 0);
    ASSERT_GT(reads_until(m, 0x3BA, 0x01, false), 0);
    int lines = 0;
    bool was_in_sync = false;
    for (int k = 0; k < 20070; ++k) { // one frame of reads
        bool in_sync = m.port_in(0x3BA) & 0x01;
        lines += in_sync && !was_in_sync;
        was_in_sync = in_sync;
    }
    EXPECT_NEAR(lines, 370, 4);
    EXPECT_EQ(m.port_in(0x3BA) & 0xF0, 0xF0);
}

TEST(Frames, CountAtSixtyAndFiftyHertzAndAdvanceOnRequest) {
    sim::Machine cga(machine_options("cga"));
    sim::Machine mda(machine_options("mda"));
    uint64_t cga_start = cga.frame_number(), mda_start = mda.frame_number();
    for (int k = 0; k < 250000; ++k) { // a quarter of a second of port reads
        cga.port_in(0x3DA);
        mda.port_in(0x3BA);
        if (k % 10000 == 0) {
            cga.clear_log();
            mda.clear_log();
        }
    }
    EXPECT_NEAR(double(cga.frame_number() - cga_start), 59.92 / 4, 1);
    EXPECT_NEAR(double(mda.frame_number() - mda_start), 49.8 / 4, 1);

    uint64_t before = cga.frame_number();
    cga.advance_frames(16);
    EXPECT_EQ(cga.frame_number(), before + 16);
}

// The machine's frames are those of the adapter showing the current mode,
// even where the other adapter's CRT controller was never programmed.
// The display the last mode set reached: a program that writes another mode
// into 0449h without a mode set moves no clock over to the other adapter.
TEST(Frames, AdvanceByFramesOfTheCurrentDisplay) {
    struct Case {
        const char *preset;
        int mode;
        bool mono;
        int written_mode = -1; // stored at 0449h after the mode set
    };
    for (Case c : {Case{"cga+mda", 7, true}, Case{"cga+mda", 3, false}, Case{"mda", 7, true},
                   Case{"cga", 3, false}, Case{"vga", 0x13, false}, Case{"cga+mda", 3, false, 7},
                   Case{"cga+mda", 7, true, 3}, Case{"vga", 7, false, 3}}) {
        sim::Machine m(machine_options(c.preset, c.mode));
        if (c.written_mode >= 0)
            m.write_memory(0x449, uint8_t(c.written_mode));
        uint64_t before = m.frame_number();
        m.advance_frames(30);
        uint64_t own = c.mono ? m.mda_frame_number() : m.colour_frame_number();
        EXPECT_EQ(m.frame_number(), before + 30) << c.preset << " mode " << c.mode;
        EXPECT_EQ(own, m.frame_number()) << c.preset << " mode " << c.mode;
    }
}

TEST(Frames, MemoryAccessesDoNotMoveTheClock) {
    sim::Machine m(machine_options("cga"));
    uint64_t before = m.frame_number();
    for (int k = 0; k < 200000; ++k)
        m.write_memory(0xB8000 + (k & 0x3FFF), m.read_memory(0xB8000));
    EXPECT_EQ(m.frame_number(), before);
}

TEST(Frames, TwoMachinesBuiltAlikeRunAlike) {
    sim::Machine a(machine_options("cga-planes", 6));
    sim::Machine b(machine_options("cga-planes", 6));
    for (int k = 0; k < 50000; ++k)
        ASSERT_EQ(a.port_in(0x3DA), b.port_in(0x3DA)) << "read " << k;
}

} // namespace
