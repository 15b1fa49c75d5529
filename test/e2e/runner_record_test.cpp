// --record and wait:N from outside: the GIF a run leaves, read back with
// giflib (its size, frames and their timing, the blinking it shows), and the
// output rules a recording follows like every other output.
#include "support/gif_reader.h"
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::run_process;
using testing_support::ScratchDir;

namespace {

// Lines of tavir's mode 1 attribute chart (picture rows) holding attributes
// 80h-FFh, and the top rows with the title and its cursor.
constexpr int kHighAttributesTop = 270, kHighAttributesBottom = 390;

constexpr double kCgaHz = 59.92, kMdaHz = 49.82;

// A recording of one pixel a dot, the script's keys typed at once: the
// recorder's own timing, unmixed with the key interval's.
testgif::Animation recorded(const std::vector<std::string> &args, const char *exe = TAVIR_EXE) {
    ScratchDir dir;
    std::vector<std::string> all = args;
    all.insert(all.end(),
               {"--picture", "dots", "--key-interval", "0", "--record", dir.path("run.gif")});
    testing_support::ProcessResult result = run_process(exe, all);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"run.gif"});
    return testgif::read_gif_file(dir.path("run.gif"));
}

// The hundredths at which the rows [top, bottom) change.
std::vector<long> changes_in_rows(const testgif::Animation &gif, int top, int bottom) {
    std::vector<long> changes;
    for (long t = 0; t + 1 < gif.total_cs(); ++t)
        if (!testgif::same_rows(gif, gif.at(t), gif.at(t + 1), top, bottom))
            changes.push_back(t + 1);
    return changes;
}

// Mode 1 with the blink bit set: attributes 80h-FFh blink every 16 frames
// (26.7 hundredths), as alternating pictures; key 5 turns the bit off and
// they stay. 64 frames of waiting: four phases.
TEST(Recording, ShowsTheBlinkBitAsAlternatingPictures) {
    struct Case {
        const char *keys;
        bool blinks;
    } cases[] = {{"Down*2 Enter wait:64 Esc wait:2 Up*3 Enter", true},
                 {"Down*2 Enter 5 wait:64 Esc wait:2 Up*3 Enter", false}};
    for (const Case &c : cases) {
        testgif::Animation gif = recorded({"--machine", "cga", "--keys", c.keys});
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.width, 720);
        EXPECT_EQ(gif.height, 480);
        // The chart appears and, after the wait, the menu takes its place.
        std::vector<long> changes = changes_in_rows(gif, kHighAttributesTop, kHighAttributesBottom);
        if (!c.blinks) {
            EXPECT_EQ(changes.size(), 2u) << c.keys;
            continue;
        }
        ASSERT_GE(changes.size(), 5u) << c.keys;
        EXPECT_LE(changes.size(), 7u) << c.keys;
        // From the middle of the first blink phase: off, on, off (or the
        // reverse), each a phase apart.
        long t = changes[1] + 13;
        const testgif::Shown &a = gif.at(t), &b = gif.at(t + 27), &again = gif.at(t + 53);
        EXPECT_FALSE(testgif::same_rows(gif, a, b, kHighAttributesTop, kHighAttributesBottom));
        EXPECT_TRUE(testgif::same_rows(gif, a, again, kHighAttributesTop, kHighAttributesBottom));
        for (size_t k = 2; k + 1 < changes.size(); ++k)
            EXPECT_NEAR(changes[k] - changes[k - 1], 100 * 16 / kCgaHz, 1.0) << "phase " << k;
    }
}

// A frame for each change only: the MDA's cursor blinks every 8 of its
// 49.82 Hz frames (the chart's blinking attributes every 16), so 400 frames of waiting on
// monochart's chart are about 50 GIF frames of 16 hundredths, and the whole lasts what the
// machine's time did.
TEST(Recording, MergesEqualFramesAndKeepsTheAdaptersTime) {
    testgif::Animation gif = recorded({"--keys", "wait:400 Space Space"}, MONOCHART_EXE);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.width, 752);
    EXPECT_EQ(gif.height, 374);
    EXPECT_TRUE(gif.loops);
    long expected_cs = std::lround(400 / kMdaHz * 100);
    EXPECT_GE(gif.total_cs(), expected_cs);
    EXPECT_LE(gif.total_cs(), expected_cs + 12) << "the start and the two screens are short";
    EXPECT_NEAR(double(gif.frames.size()), 400.0 / 8, 4);
    int sixteen = 0;
    for (const testgif::Shown &frame : gif.frames)
        sixteen += frame.delay_cs == 16;
    EXPECT_GE(sixteen, 40) << "most frames are one cursor phase, 8 frames of 20 ms";
}

// The recording ends with what the monitors show as the run ends, however
// briefly: here the menu with its first entry chosen again.
TEST(Recording, EndsWithTheRunsLastPicture) {
    ScratchDir dir;
    auto result =
        run_process(TAVIR_EXE, {"--keys", "wait:10 Down wait:10 Up", "--key-interval", "0",
                                "--record", dir.path("r.gif"), "--shot", dir.path("s.png")});
    ASSERT_EQ(result.status, 3) << "the script runs out at the menu: " << result.err;
    testgif::Animation gif = testgif::read_gif_file(dir.path("r.gif"));
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_GE(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames.back().delay_cs, 2);
    const testgif::Shown &menu = gif.at(5), &moved = gif.at(5 + 17);
    EXPECT_NE(menu.rgb, moved.rgb);
    EXPECT_EQ(gif.frames.back().rgb, menu.rgb);
}

// Each key of a script is typed after the key interval, so that a recording
// shows every screen the script visits, each for that long (a frame or two
// more where drawing it crosses a frame); the monitor's shape is the
// window's first size. With no interval the keys come at once: the run is
// one picture. The dump is the same either way.
TEST(Recording, ShowsEveryScreenAKeyScriptVisits) {
    struct Case {
        const char *interval;
        size_t pictures;
        long each_cs;
    } cases[] = {{"300", 6, 30}, {"100", 6, 10}, {"0", 1, 0}};
    const char *keys = "Down*2 Enter 5 Esc Esc"; // the menu twice, the chart twice, the menu
    std::string first_dump;
    for (const Case &c : cases) {
        ScratchDir dir;
        auto result =
            run_process(TAVIR_EXE, {"--keys", keys, "--key-interval", c.interval, "--record",
                                    dir.path("r.gif"), "--dump", dir.path("d.json")});
        ASSERT_EQ(result.status, 0) << result.err;
        testgif::Animation gif = testgif::read_gif_file(dir.path("r.gif"));
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.width, 960) << c.interval;
        EXPECT_EQ(gif.height, 720) << c.interval;
        std::vector<const std::vector<uint8_t> *> distinct;
        for (const testgif::Shown &frame : gif.frames)
            if (distinct.empty() || *distinct.back() != frame.rgb)
                distinct.push_back(&frame.rgb);
        // The screens, and the chart's cursor blinking meanwhile.
        if (c.pictures == 1)
            EXPECT_EQ(distinct.size(), 1u) << c.interval;
        else
            EXPECT_GE(distinct.size(), c.pictures) << c.interval;
        // Six keys, each after the interval; the last picture a moment.
        EXPECT_NEAR(double(gif.total_cs()), 6.0 * double(c.each_cs), 6.0) << c.interval;
        std::string dump = testing_support::slurp(dir.path("d.json"));
        if (first_dump.empty())
            first_dump = dump;
        EXPECT_EQ(dump, first_dump) << "the dump does not change with the interval";
    }
}

struct RecordRefusal {
    const char *name;
    std::vector<std::string> args; // "{dir}" is the scratch folder
    std::string message_part;
};

class RecordRefused : public testing::TestWithParam<RecordRefusal> {};

TEST_P(RecordRefused, LeavesNothing) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path("folder"));
    std::vector<std::string> args;
    for (std::string arg : GetParam().args) {
        for (size_t at; (at = arg.find("{dir}")) != std::string::npos;)
            arg.replace(at, 5, dir.path(""));
        args.push_back(arg);
    }
    std::string message = GetParam().message_part;
    for (size_t at; (at = message.find("{dir}")) != std::string::npos;)
        message.replace(at, 5, dir.path(""));
    auto result = run_process(TAVIR_EXE, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"folder"});
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RecordRefused,
    testing::Values(
        RecordRefusal{"standard_output",
                      {"--keys", "Esc", "--record", "-"},
                      "--record writes a picture, not text for standard output"},
        // Pictures never go to standard output, nor to a file called "-".
        RecordRefusal{"shot_standard_output",
                      {"--keys", "Esc", "--shot", "-"},
                      "--shot writes a picture, not text for standard output"},
        RecordRefusal{"script_shot_standard_output",
                      {"--keys", "shot:- Esc"},
                      "shot: in the key script writes a picture, not text for standard output"},
        RecordRefusal{"folder",
                      {"--keys", "Esc", "--record", "{dir}folder"},
                      "folder (--record) is a folder, not a file"},
        RecordRefusal{"no_such_folder",
                      {"--keys", "Esc", "--record", "{dir}none/r.gif"},
                      "cannot write {dir}none/r.gif (--record): No such file or directory"},
        RecordRefusal{"twice",
                      {"--record", "{dir}a.gif", "--record", "{dir}b.gif"},
                      "--record is given twice"},
        RecordRefusal{"named_twice",
                      {"--keys", "shot:{dir}r.gif Esc", "--record", "{dir}r.gif"},
                      "is named twice, by --record and shot: in the key script"},
        RecordRefusal{"no_value", {"--record"}, "--record needs a value"},
        RecordRefusal{"bad_wait",
                      {"--keys", "Enter wait:0 Esc", "--record", "{dir}r.gif"},
                      "bad key word 'wait:0': a wait is 1 to 100000 frames"},
        RecordRefusal{"waits_over",
                      {"--keys", "wait:99999 wait:2", "--record", "{dir}r.gif"},
                      "bad key word 'wait:2': the waits of a key script let at most 100000 "
                      "frames pass in all"},
        // All or none: the run's other output fails at its end.
        RecordRefusal{"other_output_fails",
                      {"--keys", "wait:30 Esc", "--record", "{dir}r.gif", "--dump", "/dev/full"},
                      "cannot write /dev/full (--dump): No space left on device"},
        RecordRefusal{"device_fails",
                      {"--keys", "wait:30 Esc", "--record", "/dev/full", "--shot", "{dir}s.png"},
                      "cannot write /dev/full (--record): No space left on device"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Recording, ABadWaitInAKeyFileIsNamedWithItsLine) {
    ScratchDir dir;
    std::ofstream(dir.path("keys.txt")) << "Down Enter\nwait:32 # blink\nwait:12x\n";
    auto result = run_process(TAVIR_EXE, {"--key-file", dir.path("keys.txt")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("keys.txt, line 3: bad key word 'wait:12x': a wait is 1 to"),
              std::string::npos)
        << result.err;
}

// A device is written in place: /dev/null takes a recording and stays.
TEST(Recording, GoesToADeviceInPlace) {
    auto result = run_process(TAVIR_EXE, {"--keys", "wait:10 Esc", "--record", "/dev/null"});
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat info {};
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Written as it is made: a disk that fills during a long recording ends the
// run with the cause, and leaves neither the file nor a temporary one. (A
// 64 KB tmpfs, mounted for the test: root only.)
TEST(Recording, ADiskFilledMidRunLeavesNothing) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    ScratchDir root;
    if (mount("tavir-full", root.path("").c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        GTEST_SKIP() << "no tmpfs could be mounted here";
    // The chart's blinking rows change every 16 frames, each a large frame.
    auto result = run_process(TAVIR_EXE, {"--keys", "Down*2 Enter wait:2000 Esc Up*3 Enter",
                                          "--record", root.path("r.gif")});
    auto left = root.files();
    umount(root.path("").c_str());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("(--record): No space left on device"), std::string::npos)
        << result.err;
    EXPECT_TRUE(left.empty()) << left.front();
}

} // namespace
