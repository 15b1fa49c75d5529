// The settings file: read before the command line, which has the last word;
// refused lines named with their file and line; --no-config; and what a
// settings file may not do (outputs, key scripts).
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using testing_support::run_process;
using testing_support::ScratchDir;

namespace {

// The runs of one test see the scratch folder as their configuration home.
class RunnerSettings : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(home_.path("config/tavir"));
        setenv("XDG_CONFIG_HOME", home_.path("config").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    void write(const std::string &text) {
        std::ofstream(home_.path("config/tavir/tavir.conf")) << text;
    }
    // The BIOS mode when the program first waits, the run's status and its
    // standard error.
    struct Run {
        int status;
        int mode;
        std::string err;
    };
    Run run(std::vector<std::string> args) {
        std::string dump = home_.path("dump-" + std::to_string(++runs_) + ".json");
        args.insert(args.end(), {"--keys", "dump:" + dump});
        auto result = run_process(TAVIR_EXE, args);
        int mode =
            std::filesystem::exists(dump) ? int(testing_support::read_json(dump)["mode"]) : -1;
        return {result.status, mode, result.err};
    }
    ScratchDir home_;
    int runs_ = 0;
};

TEST_F(RunnerSettings, AreReadBeforeTheCommandLineWhichHasTheLastWord) {
    struct Case {
        const char *file;
        std::vector<std::string> args;
        int mode; // the menu: 5 on the CGA, 7 on the MDA, 13h on the VGA
    };
    const Case cases[] = {
        {"", {}, 5},
        {"--machine mda\n", {}, 7},
        {"# the VGA, written both ways\n  --machine=vga   # a comment\n", {}, 0x13},
        {"--machine mda\n--machine vga\n", {}, 0x13},
        {"--machine mda\n", {"--machine", "cga"}, 5},
        {"--machine mda\n", {"--no-config"}, 5},
        // The CGA's monitor options of the file are left aside where the
        // machine has no CGA; the same on the command line are refused.
        {"--machine vga\n--monitor composite\n--composite-hue 20\n", {}, 0x13},
        {"--phosphor amber\n--scale 2\n--smooth\n", {"--machine", "mda"}, 7},
    };
    for (const Case &c : cases) {
        write(c.file);
        Run r = run(c.args);
        EXPECT_EQ(r.status, 3) << c.file << r.err;
        EXPECT_EQ(r.mode, c.mode) << c.file;
    }
    write("--monitor both\n");
    EXPECT_EQ(run({"--machine", "vga"}).status, 3);
    EXPECT_EQ(run({"--machine", "vga", "--monitor", "both"}).status, 2);
}

TEST_F(RunnerSettings, ARefusedLineIsNamedWithItsFileAndLineAndNothingRuns) {
    struct Case {
        const char *file;
        std::string says;
    };
    const Case cases[] = {
        {"--phosphor amber\n--machne vga\n", "tavir.conf, line 2: unknown option --machne; did "
                                             "you mean --machine?"},
        {"# outputs belong to a run\n--shot x.png\n",
         "line 2: --shot is for the command line only"},
        {"--keys Esc\n", "line 1: --keys is for the command line only"},
        {"machine vga\n", "line 1: 'machine' is no long option"},
        {"--scale\n", "line 1: --scale needs a value"},
        {"--scale 40\n", "line 1: --scale takes a whole number from 1 to 16, not '40'"},
        {"--smooth yes\n", "line 1: --smooth takes no value"},
        {"--machine pcjr\n", "unknown machine 'pcjr'"},
    };
    for (const Case &c : cases) {
        write(c.file);
        Run r = run({});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.mode, -1) << c.file;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // --no-config, --help and --version do not read it.
        EXPECT_EQ(run({"--no-config"}).status, 3) << c.file;
        EXPECT_EQ(run_process(TAVIR_EXE, {"--help"}).status, 0) << c.file;
        EXPECT_EQ(run_process(TAVIR_EXE, {"-V"}).status, 0) << c.file;
    }
}

// Without XDG_CONFIG_HOME the file is in ~/.config.
TEST_F(RunnerSettings, ComeFromHomeWithoutAConfigurationHome) {
    unsetenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    std::string saved = home ? home : "";
    std::filesystem::create_directories(home_.path("home/.config/tavir"));
    std::ofstream(home_.path("home/.config/tavir/tavir.conf")) << "--machine mda\n";
    setenv("HOME", home_.path("home").c_str(), 1);
    Run r = run({});
    setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(r.mode, 7) << r.err;
}

TEST_F(RunnerSettings, TheOutputFolderMustBeAWritableFolder) {
    std::ofstream(home_.path("file")) << "x";
    for (const std::string &dir : {home_.path("file"), home_.path("missing")}) {
        Run r = run({"--output-dir", dir});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--output-dir " + dir + " is not a folder"), std::string::npos)
            << r.err;
    }
    write("--output-dir " + home_.path("") + "\n");
    EXPECT_EQ(run({}).status, 3);
}

} // namespace
