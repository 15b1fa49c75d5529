// The host runner's own contract: options, key-script words, output files
// and exit statuses.
#include "e2e/run_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>

using e2e::run_process;
using e2e::ScratchDir;

namespace {

TEST(RunnerCli, HelpListsOptionsKeysAndMachines) {
    auto result = run_process(TAVIR_EXE, {"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char *text : {"--machine",
                             "--keys",
                             "--shot",
                             "--dump",
                             "--start-mode",
                             "cga+mda",
                             "cga-planes",
                             "PgUp",
                             "Alt+A",
                             "Ctrl+Z",
                             "F10",
                             "shot:",
                             "dump:",
                             "--monitor",
                             "composite",
                             "--composite-card",
                             "--composite-hue",
                             "--composite-saturation",
                             "--composite-contrast",
                             "--composite-brightness"})
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

struct BadInvocation {
    std::vector<std::string> args;
    std::string message_part;
};

class RunnerRejects : public testing::TestWithParam<BadInvocation> {};

TEST_P(RunnerRejects, WithStatusTwoAndOneLineNamingTheFault) {
    ScratchDir dir;
    std::vector<std::string> args = GetParam().args;
    args.push_back("--shot");
    args.push_back(dir.path("never.png"));
    auto result = run_process(TAVIR_EXE, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(GetParam().message_part), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(dir.files().empty()) << "an error must leave nothing behind";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunnerRejects,
    testing::Values(
        BadInvocation{{"--machine", "pcjr"}, "cga, mda, cga+mda, ega, vga, cga-planes"},
        BadInvocation{{"--keys", "Down Sideways Enter"}, "Sideways"},
        BadInvocation{{"--keys", "0xG1"}, "0xG1"}, BadInvocation{{"--keys", "Down*0"}, "Down*0"},
        BadInvocation{{"--keys", "shot:"}, "shot:"}, BadInvocation{{"--start-mode", "300"}, "300"},
        BadInvocation{{"--colour"}, "--colour"},
        BadInvocation{{"--monitor", "tv"}, "rgbi, composite or both, not 'tv'"},
        BadInvocation{{"--composite-card", "mid"}, "old or new, not 'mid'"},
        BadInvocation{{"--composite-hue", "10x"}, "'10x'"},
        BadInvocation{{"--composite-hue", "1e2"}, "'1e2'"},
        BadInvocation{{"--composite-hue=-181"}, "-180 to 180"},
        BadInvocation{{"--composite-saturation", "4.5"}, "0 to 4"},
        BadInvocation{{"--composite-contrast", ""}, "--composite-contrast"},
        BadInvocation{{"--composite-brightness", "nan"}, "'nan'"},
        BadInvocation{{"--window"}, "window"}, // the tests run with no display
        BadInvocation{{"--keys", "Esc", "--dump", "/nonexistent-dir/x.json"}, "/nonexistent-dir"}),
    [](const testing::TestParamInfo<BadInvocation> &info) {
        return "case" + std::to_string(info.index);
    });

TEST(RunnerCli, ScriptRunningOutWhileTheProgramWaitsEndsWithStatusThree) {
    ScratchDir dir;
    auto result = run_process(TAVIR_EXE, {"--keys", "Down Down", "--dump", dir.path("end.json")});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("ran out"), std::string::npos) << result.err;
    // The run's results are still written: the menu is up on the CGA UI screen.
    auto dump = e2e::read_json(dir.path("end.json"));
    EXPECT_EQ(dump["mode"], 5);
}

TEST(RunnerCli, WordsAfterDoubleDashGoToTheProgramUntouched) {
    auto result = run_process(TAVIR_EXE, {"--keys", "Esc", "--", "--machine"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Unrecognised option: --machine\n");
}

TEST(RunnerCli, ShotAndDumpItemsActWhenTheProgramNextWaits) {
    ScratchDir dir;
    auto result = run_process(TAVIR_EXE, {"--machine", "vga", "--keys",
                                          "dump:" + dir.path("menu.json") +
                                              " Down Enter dump:" + dir.path("mode0.json") +
                                              " shot:" + dir.path("mode0.png") + " Esc Esc"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(e2e::read_json(dir.path("menu.json"))["mode"], 0x13);
    EXPECT_EQ(e2e::read_json(dir.path("mode0.json"))["mode"], 0);
    EXPECT_TRUE(std::filesystem::file_size(dir.path("mode0.png")) > 100);
}

// A PNG's width and height from its header (IHDR, big-endian, bytes 16-23).
std::pair<int, int> png_size(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    auto word = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    return {word(16), word(20)};
}

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// --shot and shot: show the CGA's monitor as --monitor chooses, the other
// adapters as ever; the dump is the machine's state, the same on every monitor.
TEST(RunnerCli, ShotsShowTheMonitorChosenAndDumpsDoNotChange) {
    ScratchDir dir;
    struct Case {
        const char *machine, *monitor;
        int width;
    } cases[] = {{"cga", "rgbi", 720},      {"cga", "composite", 720}, {"cga", "both", 1440},
                 {"cga+mda", "both", 2192}, {"vga", "composite", 720}, {"mda", "both", 752}};
    for (const Case &c : cases) {
        std::string name = std::string(c.machine) + "-" + c.monitor;
        auto result =
            run_process(TAVIR_EXE, {"--machine", c.machine, "--monitor", c.monitor, "--keys",
                                    "shot:" + dir.path(name + "-item.png") + " Esc", "--shot",
                                    dir.path(name + ".png"), "--dump", dir.path(name + ".json")});
        EXPECT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_EQ(png_size(dir.path(name + ".png")).first, c.width) << name;
        EXPECT_EQ(png_size(dir.path(name + "-item.png")).first, c.width) << name;
    }
    EXPECT_EQ(png_size(dir.path("cga-composite.png")).second, 480);
    EXPECT_NE(file_text(dir.path("cga-rgbi.png")), file_text(dir.path("cga-composite.png")));
    EXPECT_EQ(file_text(dir.path("cga-rgbi.json")), file_text(dir.path("cga-composite.json")));
    EXPECT_EQ(file_text(dir.path("cga-rgbi.json")), file_text(dir.path("cga-both.json")));
    // The composite controls change the picture, not the run.
    auto tinted =
        run_process(TAVIR_EXE, {"--monitor=composite", "--composite-hue=-33.5", "--composite-card",
                                "new", "--composite-saturation", "1.5", "--composite-contrast=0.9",
                                "--composite-brightness", "0.05", "--keys", "Esc", "--shot",
                                dir.path("tinted.png")});
    EXPECT_EQ(tinted.status, 0) << tinted.err;
    EXPECT_NE(file_text(dir.path("tinted.png")), file_text(dir.path("cga-composite.png")));
}

} // namespace
