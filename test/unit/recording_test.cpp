// Recordings: the GIF encoder read back with giflib, the recorder on a
// simulated machine (its frames, their timing, merging), the window's key
// and file names, and the key script's wait word.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "host/gif_encoder.h"
#include "host/key_script.h"
#include "host/recorder.h"
#include "host/window_commands.h"
#include "host/window_recording.h"
#include "sim_test_helpers.h"
#include "support/gif_reader.h"

using namespace sim_tests;

namespace {

sim::Picture flat_picture(int width, int height, uint32_t colour) {
    sim::Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(size_t(width) * height * 3);
    for (size_t k = 0; k < p.rgb.size(); k += 3) {
        p.rgb[k] = uint8_t(colour >> 16);
        p.rgb[k + 1] = uint8_t(colour >> 8);
        p.rgb[k + 2] = uint8_t(colour);
    }
    return p;
}

void paint(sim::Picture &p, int x, int y, uint32_t colour) {
    uint8_t *at = p.rgb.data() + (size_t(y) * p.width + x) * 3;
    at[0] = uint8_t(colour >> 16);
    at[1] = uint8_t(colour >> 8);
    at[2] = uint8_t(colour);
}

std::string encoded(const std::vector<std::pair<sim::Picture, int>> &frames) {
    frontend::GifEncoder encoder(frames.front().first.width, frames.front().first.height);
    for (const auto &[picture, delay] : frames)
        encoder.add(picture, delay);
    encoder.finish();
    return encoder.take_bytes();
}

// A picture of few colours comes back exactly; each later frame is the
// rectangle that changed, and the same picture again is one pixel.
TEST(GifEncoder, KeepsFewColoursExactlyAndStoresWhatChanged) {
    sim::Picture a = flat_picture(64, 48, 0x0000AA);
    paint(a, 0, 0, 0xFFFF55);
    sim::Picture b = a;
    for (int y = 20; y < 23; ++y)
        for (int x = 30; x < 35; ++x)
            paint(b, x, y, 0xAA5500);
    testgif::Animation gif = testgif::read_gif(encoded({{a, 3}, {b, 17}, {b, 65535}}));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_TRUE(gif.loops);
    EXPECT_EQ(gif.width, 64);
    EXPECT_EQ(gif.height, 48);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].rgb, a.rgb);
    EXPECT_EQ(gif.frames[1].rgb, b.rgb);
    EXPECT_EQ(gif.frames[2].rgb, b.rgb);
    EXPECT_EQ(
        (std::vector<int>{gif.frames[0].delay_cs, gif.frames[1].delay_cs, gif.frames[2].delay_cs}),
        (std::vector<int>{3, 17, 65535}));
    const testgif::Shown &changed = gif.frames[1];
    EXPECT_EQ((std::vector<int>{changed.left, changed.top, changed.width, changed.height}),
              (std::vector<int>{30, 20, 5, 3}));
    EXPECT_EQ(gif.frames[2].width * gif.frames[2].height, 1);
}

// Two pixels far apart change: the rectangle between them is stored, and
// what it holds of the picture before shows through unchanged.
TEST(GifEncoder, LetsThePictureBeforeShowThroughTheChangedRectangle) {
    sim::Picture a = flat_picture(64, 48, 0x000000);
    for (int x = 0; x < 64; ++x)
        paint(a, x, x % 48, uint32_t(0x010203 * (x % 7)));
    sim::Picture b = a;
    paint(b, 2, 3, 0xFFFFFF);
    paint(b, 60, 40, 0x55FF55);
    testgif::Animation gif = testgif::read_gif(encoded({{a, 2}, {b, 2}, {a, 2}}));
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[1].rgb, b.rgb);
    EXPECT_EQ(gif.frames[2].rgb, a.rgb);
    EXPECT_EQ((std::vector<int>{gif.frames[1].left, gif.frames[1].top, gif.frames[1].width,
                                gif.frames[1].height}),
              (std::vector<int>{2, 3, 59, 38}));
}

// Over 256 colours: the most used keep theirs exactly, the rare ones come
// out as the nearest of them.
TEST(GifEncoder, KeepsTheMostUsedColoursOfAPictureOfMany) {
    sim::Picture p = flat_picture(100, 100, 0x55FF55);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 4; ++y) // 400 colours of a few pixels each, near grey
            paint(p, x, y, 0x808080 + uint32_t(y * 100 + x));
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            paint(p, x, y, 0xAA00AA);
    testgif::Animation gif = testgif::read_gif(encoded({{p, 5}}));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames[0].colours, 256);
    const std::vector<uint8_t> &shown = gif.frames[0].rgb;
    for (int y = 4; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            size_t at = (size_t(y) * 100 + x) * 3;
            ASSERT_EQ(std::vector<uint8_t>(shown.begin() + at, shown.begin() + at + 3),
                      std::vector<uint8_t>(p.rgb.begin() + at, p.rgb.begin() + at + 3))
                << "flat colour changed at " << x << "," << y;
        }
    for (size_t at = 0; at < size_t(4 * 100 * 3); ++at)
        ASSERT_NEAR(int(shown[at]), int(p.rgb[at]), 8) << "a rare colour drawn far off";
}

// A recording of a machine: what its sink received, read back.
struct Recording {
    std::string bytes;
    std::unique_ptr<frontend::ScreenRecorder> recorder;
    int observer = 0;
    sim::Machine *machine;
    uint64_t start_ns;

    explicit Recording(sim::Machine &m, const sim::MonitorOptions &monitors = {})
        : machine(&m), start_ns(m.now_ns()) {
        recorder = std::make_unique<frontend::ScreenRecorder>(
            m, monitors, frontend::PictureShape::Dots,
            [this](const std::string &piece) { bytes += piece; });
        observer = m.add_frame_observer([this] { recorder->capture(); });
    }
    testgif::Animation finish() {
        machine->remove_frame_observer(observer);
        recorder->finish();
        return testgif::read_gif(bytes);
    }
    long elapsed_cs() const { return std::lround(double(machine->now_ns() - start_ns) / 1e7); }
};

// Mode 1 with the blink bit: the cursor blinks every 8 frames and the text
// every 16, so the picture changes every 8 of the CGA's 16.69 ms frames:
// 13.35 hundredths, written as 13 or 14 so that the sum keeps time.
TEST(ScreenRecorder, RecordsEachChangeAtTheAdaptersFrameRate) {
    sim::Machine m(machine_options("cga", 1));
    m.write_memory(0xB8000 + 2 * 45, 0xDB);
    m.write_memory(0xB8001 + 2 * 45, 0x8E); // a blinking yellow block on row 1
    Recording recording(m);
    for (int k = 0; k < 320; ++k)
        m.advance_frames(1);
    testgif::Animation gif = recording.finish();
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.width, 720);
    EXPECT_EQ(gif.height, 480);
    EXPECT_NEAR(double(gif.frames.size()), 320.0 / 8, 1.5);
    for (size_t k = 1; k + 1 < gif.frames.size(); ++k)
        EXPECT_TRUE(gif.frames[k].delay_cs == 13 || gif.frames[k].delay_cs == 14)
            << "frame " << k << ": " << gif.frames[k].delay_cs;
    EXPECT_NEAR(gif.total_cs(), recording.elapsed_cs(), 1);
    // The block (row 1, column 5: dots 40-47 of lines 8-15) is on, off, on.
    auto block_shown = [&](long cs) {
        const testgif::Shown &s = gif.at(cs);
        size_t at = (size_t(40 + 2 * 10) * 720 + 40 + 5 * 16 + 4) * 3;
        return s.rgb[at] == 0xFF && s.rgb[at + 1] == 0xFF && s.rgb[at + 2] == 0x55;
    };
    int changes = 0;
    for (long cs = 1; cs + 1 < gif.total_cs(); cs += 1)
        changes += block_shown(cs) != block_shown(cs + 1);
    EXPECT_NEAR(changes, 320 / 16, 1);
}

// No frame shorter than 2/100 s, even when the picture changes at every
// 60 Hz frame; the time still adds up.
TEST(ScreenRecorder, KeepsEveryDelayAtTwoHundredthsOrMore) {
    sim::Machine m(machine_options("cga", 4));
    Recording recording(m);
    for (int k = 0; k < 120; ++k) {
        m.write_memory(0xB8000, uint8_t(k & 1 ? 0xFF : 0x00));
        m.advance_frames(1);
    }
    testgif::Animation gif = recording.finish();
    ASSERT_TRUE(gif.ok) << gif.error;
    for (const testgif::Shown &frame : gif.frames)
        EXPECT_GE(frame.delay_cs, 2);
    EXPECT_NEAR(gif.total_cs(), recording.elapsed_cs(), 2);
    EXPECT_GT(gif.frames.size(), 40u); // most pictures are kept
}

// A screen that does not change is one frame for the whole time; beyond the
// 655.35 s one GIF delay holds, the picture is repeated.
TEST(ScreenRecorder, MergesEqualPicturesAndSplitsTheLongest) {
    sim::Machine m(machine_options("cga", 4)); // graphics: no cursor, no blinking
    Recording recording(m);
    for (int k = 0; k < 300; ++k)
        m.advance_frames(1);
    m.spend(uint64_t(700) * 1'000'000'000);
    testgif::Animation gif = recording.finish();
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].delay_cs, 65535);
    EXPECT_EQ(gif.frames[0].rgb, gif.frames[1].rgb);
    EXPECT_NEAR(gif.total_cs(), recording.elapsed_cs(), 1);
}

// On a machine with a CGA and an MDA each monitor changes at its own frames:
// with the CGA showing the mode (a still mode 4 picture), the MDA's blinking
// character is still caught as its own 50 Hz frames begin, so every blink
// lasts the MDA's time, not that rounded to the CGA's 16.69 ms frames.
TEST(ScreenRecorder, CatchesEachMonitorAtItsOwnFrames) {
    sim::Machine m(machine_options("cga+mda", 7));
    call(m, 0x10, 0x0100, 0, 0x2000); // no cursor on the MDA
    m.write_memory(0xB0000, 0xDB);
    m.write_memory(0xB0001, 0x87); // a blinking block
    set_mode(m, 4);
    const uint64_t start_frames = m.mda_frame_number(), start_ns = m.now_ns();
    Recording recording(m);
    for (int k = 0; k < 600; ++k)
        m.advance_frames(1);
    double mda_frame_cs =
        double(m.now_ns() - start_ns) / 1e7 / double(m.mda_frame_number() - start_frames);
    testgif::Animation gif = recording.finish();
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_GT(gif.frames.size(), 20u);
    // The first and the last frames are cut by the recording's start and end.
    for (size_t k = 1; k + 1 < gif.frames.size(); ++k)
        EXPECT_NEAR(gif.frames[k].delay_cs, 16 * mda_frame_cs, 1.0) << "frame " << k;
}

// The observers hear of each frame a monitor shows: the CGA's 60 a second
// and the MDA's 50, once the MDA is programmed; an MDA whose CRT controller
// is zeroed scans microsecond frames that no monitor shows, and adds none.
TEST(FrameObservers, HearOfEachShownFrameOfEitherAdapter) {
    struct Case {
        const char *name;
        bool mda_zeroed;
        int low, high; // notices in 60 CGA frames
    } cases[] = {{"both programmed", false, 60 + 48, 60 + 52}, {"MDA zeroed", true, 59, 61}};
    for (const Case &c : cases) {
        sim::Machine m(machine_options("cga+mda", 7));
        set_mode(m, 4);
        if (c.mda_zeroed)
            for (uint8_t r = 0; r < 10; ++r) {
                m.port_out(0x3B4, r);
                m.port_out(0x3B5, 0);
            }
        int notices = 0;
        int id = m.add_frame_observer([&notices] { ++notices; });
        for (int k = 0; k < 60; ++k)
            m.advance_frames(1);
        m.remove_frame_observer(id);
        EXPECT_GE(notices, c.low) << c.name;
        EXPECT_LE(notices, c.high) << c.name;
    }
}

// A composite control turned while the screen stands still: the picture
// changes from that frame on, at the recording's size.
TEST(ScreenRecorder, ShowsAControlTurnedMeanwhile) {
    sim::Machine m(machine_options("cga", 4));
    for (uint32_t k = 0; k < 0x4000; ++k)
        m.write_memory(0xB8000 + k, 0x1B); // colours the composite monitor mixes
    sim::MonitorOptions monitors;
    monitors.cga = sim::CgaMonitor::Composite;
    Recording recording(m, monitors);
    for (int k = 0; k < 30; ++k)
        m.advance_frames(1);
    monitors.composite.hue = 90;
    recording.recorder->set_monitors(monitors);
    for (int k = 0; k < 30; ++k)
        m.advance_frames(1);
    testgif::Animation gif = recording.finish();
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_NE(gif.frames[0].rgb, gif.frames[1].rgb);
    // It shows from the first frame that begins after the turn: 30 or 31 of
    // the CGA's 16.69 ms frames after the start.
    EXPECT_GE(gif.frames[0].delay_cs, 50);
    EXPECT_LE(gif.frames[0].delay_cs, 52);
    EXPECT_NEAR(gif.total_cs(), recording.elapsed_cs(), 1);
}

TEST(WindowRecordingKey, IsCtrlF6Alone) {
    using frontend::HostKey;
    using frontend::WindowCommand;
    auto command = [](bool shift, bool ctrl, bool alt) {
        return frontend::window_command({HostKey::F6, 0, shift, ctrl, alt});
    };
    EXPECT_EQ(command(false, true, false), WindowCommand::Recording);
    EXPECT_EQ(command(false, false, false), WindowCommand::None);
    EXPECT_EQ(command(true, true, false), WindowCommand::None);
    EXPECT_EQ(command(false, true, true), WindowCommand::None);
}

std::set<std::string> g_present;
bool present(const std::string &name) {
    return g_present.count(name) > 0;
}

TEST(WindowRecordingNames, AreNumberedFromOneAndSkipFilesThatExist) {
    g_present = {};
    EXPECT_EQ(frontend::next_recording_name("tavir", present), "tavir-0001.gif");
    g_present = {"tavir-0001.gif", "tavir-0002.gif", "tavir-0001.png", "monochart-0003.gif"};
    EXPECT_EQ(frontend::next_recording_name("tavir", present), "tavir-0003.gif");
    EXPECT_EQ(frontend::next_recording_name("monochart", present), "monochart-0001.gif");
}

struct WaitCase {
    const char *name;
    const char *script;
    long frames;        // the script's waits together; -1: refused
    const char *reason; // part of the refusal
};

class WaitWord : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitWord, LetsFramesPassWithinTheScriptsBound) {
    const WaitCase &c = GetParam();
    frontend::ScriptParse parse = frontend::parse_key_script(c.script);
    if (c.frames < 0) {
        EXPECT_FALSE(parse.reason.empty());
        EXPECT_NE(parse.reason.find(c.reason), std::string::npos) << parse.reason;
        EXPECT_TRUE(parse.items.empty());
        return;
    }
    ASSERT_TRUE(parse.reason.empty()) << parse.reason;
    EXPECT_EQ(parse.wait_frames, c.frames);
    long items = 0;
    for (const frontend::ScriptItem &item : parse.items)
        items += item.kind == frontend::ScriptItem::Kind::Wait ? item.frames : 0;
    EXPECT_EQ(items, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WaitWord,
    testing::Values(WaitCase{"one", "wait:1", 1, ""},
                    WaitCase{"between_keys", "Enter wait:32 Esc", 32, ""},
                    WaitCase{"repeated", "wait:16*4", 64, ""},
                    WaitCase{"adjacent_add", "wait:10 wait:5 a wait:1", 16, ""},
                    WaitCase{"the_bound", "wait:60000 wait:40000", 100000, ""},
                    WaitCase{"zero", "wait:0", -1, "a wait is 1 to 100000 frames"},
                    WaitCase{"too_many", "wait:100001", -1, "a wait is 1 to 100000 frames"},
                    WaitCase{"huge", "wait:99999999999999999999", -1, "a wait is 1 to"},
                    WaitCase{"no_number", "wait:", -1, "needs a number of frames"},
                    WaitCase{"not_digits", "wait:1s", -1, "in decimal digits"},
                    WaitCase{"signed", "wait:+5", -1, "in decimal digits"},
                    WaitCase{"over_in_all", "wait:60000 wait:40001", -1,
                             "at most 100000 frames pass in all"},
                    WaitCase{"repeat_over", "wait:2*50001", -1, "at most 100000 frames"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
