// The run's outputs as a careful user meets them: a refused run writes none;
// standard output, symbolic links and extensions are named as the user means
// them and checked before the run; and the end of a run, where the outputs
// go into place, holds against signals, a FIFO nobody reads, a folder moved
// away and a rename that fails, leaving nothing or putting back what it
// replaced.
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testing_support::FaultResult;
using testing_support::FaultSetup;
using testing_support::run_process;
using testing_support::run_under_fault;
using testing_support::ScratchDir;
using testing_support::slurp;
using Words = std::vector<std::string>;

namespace {

int lines(const std::string &text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> sorted_files(const std::filesystem::path &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of the run, beside the test's own, in `dir` and the folders in it.
std::vector<std::string> left_in(const std::filesystem::path &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir))
        names.push_back(std::filesystem::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

// With no display and no key script nobody can type: the run is refused
// with one line and status 2, and none of its outputs is written, standard
// output included.
TEST(RunnerOutputs, ARefusedRunWritesNoneOfItsOutputs) {
    for (const char *exe : {TAVIR_EXE, MONOCHART_EXE}) {
        ScratchDir dir;
        auto result = run_process(exe, {"--record", dir.path("r.gif"), "--shot", dir.path("s.png"),
                                        "--dump", "-", "--log", dir.path("l.json")});
        EXPECT_EQ(result.status, 2) << exe;
        EXPECT_EQ(lines(result.err), 1) << result.err;
        EXPECT_NE(result.err.find("no display to open a window on"), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "") << exe << ": --dump - printed a dump of a refused run";
        EXPECT_TRUE(dir.files().empty()) << exe << ": " << dir.files().size() << " files left";
    }
}

// A script's output that the run never reached (the program ended first) is
// no file, and leaves no temporary one.
TEST(RunnerOutputs, AnOutputTheRunNeverReachedLeavesNothing) {
    ScratchDir dir;
    auto result = run_process(
        TAVIR_EXE, {"--keys", "Esc dump:" + dir.path("late.json"), "--dump", dir.path("end.json")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(sorted_files(dir.root()), Words{"end.json"});
}

// Standard output is one output by any of its names.
TEST(RunnerOutputs, StandardOutputByAnyNameIsNamedOnce) {
    struct Case {
        Words args;
        const char *twice; // "--dump and --shot"
    } cases[] = {
        {{"--dump", "-", "--shot", "/dev/stdout"}, "--shot and --dump"},
        {{"--record", "/dev/stdout", "--log", "-"}, "--log and --record"},
        {{"--keys", "dump:/dev/stdout Esc", "--dump", "-"}, "--dump and dump: in the key script"},
        {{"--dump", "/proc/self/fd/1", "--log", "/dev/fd/1"}, "--dump and --log"},
    };
    for (const Case &c : cases) {
        Words args = c.args;
        if (std::find(args.begin(), args.end(), "--keys") == args.end())
            args.insert(args.end(), {"--keys", "Esc"});
        auto result = run_process(TAVIR_EXE, args);
        EXPECT_EQ(result.status, 2) << args[1];
        EXPECT_EQ(result.err,
                  std::string("tavir: standard output is named twice, by ") + c.twice + "\n");
        EXPECT_EQ(result.out, "");
    }
    // Named once, /dev/stdout is standard output as - is.
    auto dash = run_process(TAVIR_EXE, {"--keys", "Esc", "--dump", "-"});
    auto spelled = run_process(TAVIR_EXE, {"--keys", "Esc", "--dump", "/dev/stdout"});
    EXPECT_EQ(spelled.status, 0) << spelled.err;
    EXPECT_GT(dash.out.size(), 1000u);
    EXPECT_EQ(spelled.out, dash.out);
}

// A symbolic link is the file it leads to, whether that exists or not: named
// with its target it is named twice, and written it stays a link, its
// target made or replaced.
TEST(RunnerOutputs, SymbolicLinksAreFollowedWhetherOrNotTheirTargetExists) {
    for (bool target_exists : {true, false}) {
        ScratchDir dir;
        if (target_exists)
            std::ofstream(dir.path("x.gif")) << "old";
        std::filesystem::create_symlink("x.gif", dir.path("ln"));
        auto twice = run_process(
            TAVIR_EXE, {"--keys", "Esc", "--record", dir.path("x.gif"), "--dump", dir.path("ln")});
        EXPECT_EQ(twice.status, 2) << "target exists: " << target_exists;
        EXPECT_EQ(twice.err,
                  "tavir: " + dir.path("x.gif") + " is named twice, by --dump and --record\n");

        auto written = run_process(TAVIR_EXE, {"--keys", "Esc", "--record", dir.path("ln")});
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path("ln")));
        EXPECT_EQ(slurp(dir.path("x.gif")).substr(0, 6), "GIF89a")
            << "target exists: " << target_exists;
        EXPECT_EQ(sorted_files(dir.root()), (Words{"ln", "x.gif"}));
    }
}

// What the final rename would refuse is refused before the run: a name too
// long for its folder, and a name whose extension says another kind. The
// refusal is the run's one line (monochart on a machine without an MDA would
// add one of its own at the end of a run) and names the kinds.
TEST(RunnerOutputs, NamesAreCheckedBeforeTheRun) {
    const std::string kinds = "; the kinds: PNG (.png) for --shot and shot:, GIF (.gif) for "
                              "--record, JSON (.json) for --dump, dump: and --log\n";
    ScratchDir dir;
    std::string long_name = dir.path(std::string(252, 'n') + ".json"); // 257 bytes
    struct Case {
        Words args;
        std::string message;
    } cases[] = {
        {{"--dump", long_name},
         "monochart: cannot write " + long_name.substr(0, 160) + "... (cut: " +
             std::to_string(long_name.size()) + " bytes in all) (--dump): File name too long\n"},
        {{"--shot", dir.path("x.jpg")},
         "monochart: " + dir.path("x.jpg") + " (--shot): a .jpg name for PNG" + kinds},
        {{"--shot", dir.path("out.gif")},
         "monochart: " + dir.path("out.gif") + " (--shot): a .gif name for PNG" + kinds},
        {{"--record", dir.path("r.PNG")},
         "monochart: " + dir.path("r.PNG") + " (--record): a .png name for GIF" + kinds},
        {{"--log", dir.path("l.gif")},
         "monochart: " + dir.path("l.gif") + " (--log): a .gif name for JSON" + kinds},
        {{"--keys", "shot:" + dir.path("a.jpeg")},
         "monochart: " + dir.path("a.jpeg") + " (shot: in the key script): a .jpeg name for PNG" +
             kinds},
    };
    for (const Case &c : cases) {
        Words args = {"--machine", "cga", "--keys", "Esc"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = run_process(MONOCHART_EXE, args);
        EXPECT_EQ(result.status, 2) << c.args[1];
        EXPECT_EQ(result.err, c.message);
        EXPECT_TRUE(dir.files().empty()) << c.args[1];
    }
    // A failure at the end, after a run with writes no adapter answered, is
    // one line too: those writes are said only for a run that succeeds.
    auto full = run_process(
        TAVIR_EXE, {"--machine", "cga", "--keys", "Esc", "--dump", "/dev/full", "--", "/MDA"});
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "tavir: cannot write /dev/full (--dump): No space left on device\n");
    // The kinds' own extensions in any case, and names of no kind, are taken.
    auto taken = run_process(TAVIR_EXE, {"--keys", "Esc", "--shot", dir.path("S.PNG"), "--dump",
                                         dir.path("d.txt"), "--record", dir.path("r")});
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_EQ(sorted_files(dir.root()), (Words{"S.PNG", "d.txt", "r"}));
}

// The end of a run, where the outputs are written: a FIFO output nobody reads
// holds it there. A signal then ends the run with 128+N and leaves nothing,
// also when a reader comes after the signal.
TEST(RunnerOutputs, ASignalWhileTheLastWritesWaitEndsTheRunAndLeavesNothing) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ScratchDir dir;
        std::string fifo = dir.path("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        FaultSetup setup;
        setup.signal = signal;
        setup.cue_on = testing_support::waits_for_fifo_reader;
        int reader = -1;
        setup.at_cue = [&] { reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK); };
        FaultResult result = run_under_fault(
            TAVIR_EXE, {"--keys", "Esc", "--dump", fifo, "--shot", dir.path("s.png")}, setup);
        if (reader >= 0)
            close(reader);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, 128 + signal) << strsignal(signal) << ": " << result.err;
        EXPECT_EQ(lines(result.err), 1) << result.err;
        EXPECT_NE(result.err.find("no output written"), std::string::npos) << result.err;
        EXPECT_EQ(sorted_files(dir.root()), Words{"fifo"}) << strsignal(signal);
    }
}

// While the run waits for the FIFO's reader, the dump's folder is renamed
// and nothing can go where the dump was named: the run fails, the
// screenshot's rename over an older file is taken back, that file is back,
// and the folder in its new place keeps no temporary file.
TEST(RunnerOutputs, AFailedRenamePutsBackWhatItReplacedAndAMovedFolderKeepsNothing) {
    ScratchDir dir;
    std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path("sub"));
    std::ofstream(dir.path("s.png")) << "older";
    std::thread drain;
    FaultSetup setup;
    setup.cue_on = testing_support::waits_for_fifo_reader;
    setup.at_cue = [&] {
        std::filesystem::rename(dir.path("sub"), dir.path("moved"));
        drain = std::thread([fifo] { slurp(fifo); });
    };
    FaultResult result = run_under_fault(TAVIR_EXE,
                                         {"--keys", "Down Enter Esc Esc", "--log", fifo, "--shot",
                                          dir.path("s.png"), "--dump", dir.path("sub/d.json")},
                                         setup);
    if (drain.joinable())
        drain.join();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "tavir: cannot write " + dir.path("sub/d.json") +
                              " (--dump): No such file or directory\n");
    EXPECT_EQ(slurp(dir.path("s.png")), "older");
    EXPECT_EQ(left_in(dir.root()), (Words{"fifo", "moved", "s.png"}));
}

} // namespace
