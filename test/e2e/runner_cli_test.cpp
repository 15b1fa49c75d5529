// The host runner's own contract: options, key-script words, output files
// and exit statuses.
#include "e2e/run_process.h"

#include <gtest/gtest.h>

using e2e::run_process;
using e2e::ScratchDir;

namespace {

TEST(RunnerCli, HelpListsOptionsKeysAndMachines) {
    auto result = run_process(TAVIR_EXE, {"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char *text :
         {"--machine", "--keys", "--shot", "--dump", "--start-mode", "cga+mda", "cga-planes",
          "PgUp", "Alt+A", "Ctrl+Z", "F10", "shot:", "dump:", "--phosphor", "amber"})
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
        BadInvocation{{"--phosphor", "blue"}, "green, amber or white, not 'blue'"},
        BadInvocation{{"--phosphor=Green"}, "not 'Green'"},
        BadInvocation{{"--phosphor", ""}, "--phosphor takes green, amber or white, not ''"},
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

} // namespace
