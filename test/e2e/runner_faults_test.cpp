// The runner under faults a careful user can cause: endless or huge key input,
// a full disk, closed or full standard output, a signal mid-run, exhausted
// memory. Each ends with one line, its status, and no output and no temporary
// file left behind; input faults also within a bound of memory and time.
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

using testing_support::FaultResult;
using testing_support::FaultSetup;
using testing_support::run_under_fault;
using testing_support::ScratchDir;

namespace {

#ifdef TAVIR_SANITIZED
// AddressSanitizer maps terabytes of shadow memory: no ulimit -v lets it start,
// and it aborts where an allocation fails instead of throwing.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The most memory a refused key input may take: what the runner needs at
// all, and the script's bounds (4 MiB of text), with room for the sanitizers.
constexpr long kInputPeakKb = kSanitized ? 160 * 1024 : 60 * 1024;
constexpr long kAddressSpaceKb = 300 * 1024; // ulimit -v for the input faults

int lines(const std::string &text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> sorted_files(const ScratchDir &dir) {
    auto names = dir.files();
    std::sort(names.begin(), names.end());
    return names;
}

struct InputFault {
    const char *name;
    std::string key_file; // "{big}" for a 20 MB file of one word
    FaultSetup::Input input;
    std::string pipe_text;
    std::string message_part;
};

class KeyInput : public testing::TestWithParam<InputFault> {};

TEST_P(KeyInput, IsReadNoFurtherThanTheScriptsBounds) {
    const InputFault &fault = GetParam();
    ScratchDir inputs, dir;
    std::string key_file = fault.key_file;
    if (key_file == "{big}") {
        key_file = inputs.path("big.txt");
        std::ofstream(key_file) << std::string(20'000'000, 'A');
    }
    FaultSetup setup;
    setup.input = fault.input;
    setup.pipe_text = fault.pipe_text;
    setup.address_space_kb = kSanitized ? 0 : kAddressSpaceKb;
    setup.timeout_seconds = 60;
    FaultResult result = run_under_fault(
        TAVIR_EXE,
        {"--key-file", key_file, "--dump", dir.path("d.json"), "--shot", dir.path("s.png")}, setup);
    EXPECT_FALSE(result.timed_out) << "reading went on";
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(fault.message_part), std::string::npos) << result.err;
    EXPECT_EQ(lines(result.err), 1) << result.err;
    EXPECT_LT(result.err.size(), 400u) << "an echoed word is cut";
    EXPECT_LT(result.peak_rss_kb, kInputPeakKb);
    EXPECT_TRUE(dir.files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KeyInput,
    testing::Values(
        InputFault{"dev_zero", "/dev/zero", FaultSetup::Input::Null, "",
                   "--key-file /dev/zero, line 1: bad key word '\\x00\\x00"},
        InputFault{"dev_urandom", "/dev/urandom", FaultSetup::Input::Null, "",
                   "--key-file /dev/urandom, line "},
        InputFault{"pipe_of_keys", "/dev/stdin", FaultSetup::Input::EndlessPipe, "Up\n",
                   "bad key word 'Up': a key script holds at most 100000 keys"},
        InputFault{"pipe_of_blanks", "/dev/stdin", FaultSetup::Input::EndlessPipe, " \n\t",
                   "--key-file /dev/stdin, line 1398102: a key script holds at most 4194304 bytes"},
        InputFault{"one_huge_word", "{big}", FaultSetup::Input::Null, "",
                   "AAAA... (cut: 4113 bytes in all)': a key word is at most 4112 bytes"}),
    [](const testing::TestParamInfo<InputFault> &info) { return std::string(info.param.name); });

// --help and --version are outputs like the files: a full or closed standard
// output is an error naming it and the cause.
TEST(RunnerFaults, AFailedWriteOfStandardOutputIsAnError) {
    struct Case {
        std::vector<std::string> args;
        std::string stdout_path, message;
    } cases[] = {
        {{"--version"},
         "/dev/full",
         "tavir: cannot write standard output (--version): No space left on device\n"},
        {{"--version"},
         "-",
         "tavir: cannot write standard output (--version): Bad file descriptor\n"},
        {{"--help"}, "-", "tavir: cannot write standard output (--help): Bad file descriptor\n"},
    };
    for (const Case &c : cases) {
        FaultSetup setup;
        setup.stdout_path = c.stdout_path;
        FaultResult result = run_under_fault(TAVIR_EXE, c.args, setup);
        EXPECT_EQ(result.status, 2) << c.args[0] << " > " << c.stdout_path;
        EXPECT_EQ(result.err, c.message);
    }
}

// A 64 KB tmpfs, mounted for the test (root only), with all but 16 KB taken
// by a file that stays: room for a screenshot, not for a dump.
class FullDisk : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        if (mount("tavir-full", root_.path("").c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            GTEST_SKIP() << "no tmpfs could be mounted here (a container without the right)";
        mounted_ = true;
        std::ofstream(root_.path("filler"), std::ios::binary) << std::string(48 * 1024, 'f');
    }
    void TearDown() override {
        if (mounted_)
            umount(root_.path("").c_str());
    }
    std::vector<std::string> left() const { return sorted_files(root_); }
    ScratchDir root_;
    bool mounted_ = false;
};

TEST_F(FullDisk, AFailedWriteLeavesNoOutputAndNamesOptionPathAndCause) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        // The screenshot is written first and fits; the dump does not.
        {{"--keys", "Esc", "--dump", "d.json", "--shot", "s.png"},
         "tavir: cannot write d.json (--dump): No space left on device\n"},
        // In the key script, during the run.
        {{"--keys", "shot:a.png dump:b.json Esc", "--shot", "s.png"},
         "tavir: cannot write b.json (dump: in the key script): No space left on device\n"},
        {{"--keys", "Down Enter a*300 Esc Esc", "--log", "l.json", "--shot", "s.png"},
         "tavir: cannot write l.json (--log): No space left on device\n"},
    };
    for (const Case &c : cases) {
        FaultSetup setup;
        setup.work_dir = root_.path("");
        FaultResult result = run_under_fault(TAVIR_EXE, c.args, setup);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(left(), std::vector<std::string>{"filler"}) << c.message;
    }
    // What fits is written as ever.
    FaultSetup setup;
    setup.work_dir = root_.path("");
    FaultResult fits = run_under_fault(TAVIR_EXE, {"--keys", "Esc", "--shot", "s.png"}, setup);
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(left(), (std::vector<std::string>{"filler", "s.png"}));
}

// Whether a temporary file of the run holds something: the screenshot at the
// first key wait has been written, so the run is under way.
bool run_under_way(const ScratchDir &dir) {
    for (const std::string &name : dir.files())
        if (name.find(".tmp") != std::string::npos &&
            std::filesystem::file_size(dir.path(name)) > 0)
            return true;
    return false;
}

TEST(RunnerFaults, ASignalEndsTheRunWithOneLineAndLeavesNothing) {
    struct Case {
        int signal;
        const char *name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
    for (const Case &c : cases)
        for (int delay_ms : {0, 150, 400}) {
            ScratchDir dir;
            FaultSetup setup;
            setup.signal = c.signal;
            auto since = std::make_shared<std::chrono::steady_clock::time_point>();
            setup.cue = [&dir, since, delay_ms] {
                if (since->time_since_epoch().count() == 0) {
                    if (run_under_way(dir))
                        *since = std::chrono::steady_clock::now();
                    return false;
                }
                return std::chrono::steady_clock::now() - *since >=
                       std::chrono::milliseconds(delay_ms);
            };
            FaultResult result = run_under_fault(
                TAVIR_EXE,
                {"--keys", "shot:" + dir.path("a.png") + " Down Enter a*99990 Esc Esc", "--log",
                 dir.path("l.json"), "--dump", dir.path("d.json"), "--shot", dir.path("s.png")},
                setup);
            EXPECT_EQ(result.status, 128 + c.signal) << c.name << " after " << delay_ms << " ms";
            EXPECT_EQ(result.err,
                      std::string("tavir: ended by ") + c.name + "; no output written\n");
            EXPECT_TRUE(dir.files().empty())
                << c.name << ": " << dir.files().size() << " files left";
        }
}

// A folder made where the dump goes while the run is under way: renaming it
// into place fails at the end, after the screenshot's rename, which is taken
// back.
TEST(RunnerFaults, AFailureAtTheLastStepTakesBackWhatWasPlaced) {
    ScratchDir dir;
    FaultSetup setup;
    setup.cue = [&dir] { return run_under_way(dir); };
    setup.at_cue = [&dir] { std::filesystem::create_directory(dir.path("d.json")); };
    FaultResult result =
        run_under_fault(TAVIR_EXE,
                        {"--keys", "shot:" + dir.path("a.png") + " Down Enter a*99990 Esc Esc",
                         "--shot", dir.path("s.png"), "--dump", dir.path("d.json")},
                        setup);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "tavir: cannot write " + dir.path("d.json") + " (--dump): Is a directory\n");
    EXPECT_EQ(sorted_files(dir), std::vector<std::string>{"d.json"});
}

TEST(RunnerFaults, ExhaustedMemoryIsOneLineAndLeavesNothing) {
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer build cannot start under ulimit -v, and aborts where "
                        "memory runs out";
    ScratchDir dir;
    FaultSetup setup;
    setup.address_space_kb = 100000; // less than the run needs with its log
    FaultResult result = run_under_fault(TAVIR_EXE,
                                         {"--keys", "Down Enter a*99990 Esc Esc", "--log",
                                          dir.path("l.json"), "--dump", dir.path("d.json")},
                                         setup);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "tavir: out of memory; no output written\n");
    EXPECT_TRUE(dir.files().empty());
}

// Every enumerated value in any letter case, as --machine ever was.
TEST(RunnerFaults, EnumeratedValuesTakeAnyLetterCase) {
    ScratchDir dir;
    auto lower = testing_support::run_process(
        TAVIR_EXE,
        {"--machine", "cga+mda", "--phosphor", "amber", "--monitor", "both", "--plane-probe",
         "normal", "--composite-card", "new", "--keys", "Esc", "--shot", dir.path("lower.png")});
    auto upper = testing_support::run_process(
        TAVIR_EXE,
        {"--machine", "CGA+MDA", "--phosphor", "AMBER", "--monitor=Both", "--plane-probe", "NORMAL",
         "--composite-card", "New", "--keys", "Esc", "--shot", dir.path("upper.png")});
    EXPECT_EQ(lower.status, 0) << lower.err;
    EXPECT_EQ(upper.status, 0) << upper.err;
    EXPECT_GT(testing_support::slurp(dir.path("lower.png")).size(), 100u);
    EXPECT_EQ(testing_support::slurp(dir.path("lower.png")),
              testing_support::slurp(dir.path("upper.png")));
}

// Nothing after --help or --version changes the text or the status.
TEST(RunnerFaults, HelpAndVersionAreTheSameWhateverFollows) {
    for (const char *option : {"--help", "--version"}) {
        auto alone = testing_support::run_process(TAVIR_EXE, {option});
        ASSERT_EQ(alone.status, 0);
        for (std::vector<std::string> rest : std::vector<std::vector<std::string>>{
                 {"--bogus"}, {"--machine", "pcjr"}, {"--keys", "Sideways"}, {"--shot"}}) {
            rest.insert(rest.begin(), option);
            auto result = testing_support::run_process(TAVIR_EXE, rest);
            EXPECT_EQ(result.status, 0) << option << " " << rest[1] << ": " << result.err;
            EXPECT_EQ(result.out, alone.out) << option << " " << rest[1];
            EXPECT_EQ(result.err, "");
        }
    }
}

} // namespace
