// Outputs that are not files: standard output ("-"), character devices and
// FIFOs are written in place and stay what they were; and key files with
// comments.
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testing_support::run_process;
using testing_support::ScratchDir;

namespace {

// Reads until read returns 0, which on a FIFO means that its last writer has closed it. An error
// (-1) ends the loop too, and the text received so far is returned.
std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    return text;
}

TEST(RunnerStreams, DashIsStandardOutputForTheJsonOutputs) {
    ScratchDir dir;
    struct Case {
        std::string option;
        // The type is tested before anything is looked up: output that failed to parse still
        // reaches this check, and j["mode"] on a value that is no object would throw.
        bool (*looks_right)(const nlohmann::json &);
    } cases[] = {
        // Esc leaves the menu: the program has put text mode 3 back.
        {"--dump", [](const nlohmann::json &j) { return j.is_object() && j["mode"] == 3; }},
        {"--log", [](const nlohmann::json &j) { return j.is_array() && !j.empty(); }},
    };
    for (const Case &c : cases) {
        // The option is part of the picture's name (with--dump.png, with--log.png), so the second
        // case can't pass on the file the first one left in the shared folder.
        auto result = run_process(TAVIR_EXE, {"--keys", "Esc", c.option, "-", "--shot",
                                              dir.path("with" + c.option + ".png")});
        EXPECT_EQ(result.status, 0) << c.option << ": " << result.err;
        // With false as the last argument a syntax error gives a discarded value instead of an
        // exception, so the test can show the start of the output.
        nlohmann::json parsed = nlohmann::json::parse(result.out, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << c.option << ": " << result.out.substr(0, 200);
        EXPECT_TRUE(c.looks_right(parsed)) << c.option;
        // The files of the run still appear; no file named "-" does.
        EXPECT_TRUE(std::filesystem::exists(dir.path("with" + c.option + ".png"))) << c.option;
        EXPECT_FALSE(std::filesystem::exists("-")) << c.option;
    }
}

TEST(RunnerStreams, ACharacterDeviceIsWrittenNotReplaced) {
    auto result = run_process(TAVIR_EXE, {"--keys", "Esc", "--shot", "/dev/null"});
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat info {};
    // Had the output been put in place by renaming a finished file over the path, this would find
    // a regular file.
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(RunnerStreams, AFifoIsWrittenInPlaceForItsReader) {
    ScratchDir dir;
    std::string fifo = dir.path("dump.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // The reader needs its own thread, started before the run: opening a FIFO for reading blocks
    // until a writer opens it, and the other way round.
    std::thread reader([&] {
        int fd = open(fifo.c_str(), O_RDONLY);
        if (fd >= 0) {
            received = read_all(fd);
            close(fd);
        }
    });
    auto result = run_process(TAVIR_EXE, {"--keys", "Esc", "--dump", fifo});
    // The join comes before any use of received, which the thread fills without a lock.
    reader.join();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    nlohmann::json dump = nlohmann::json::parse(received, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << received.substr(0, 200);
    EXPECT_EQ(dump["mode"], 3);
}

// A failed write to a device leaves none of the run's files.
TEST(RunnerStreams, AFailedWriteInPlaceLeavesNoFile) {
    ScratchDir dir;
    // /dev/full can be opened but fails writes for lack of space, so the error comes from the
    // writing.
    auto result = run_process(
        TAVIR_EXE, {"--keys", "Esc", "--shot", dir.path("s.png"), "--dump", "/dev/full"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "tavir: cannot write /dev/full (--dump): No space left on device\n");
    EXPECT_TRUE(dir.files().empty());
}

TEST(RunnerStreams, KeyFilesTakeCommentsToTheEndOfALine) {
    ScratchDir dir;
    std::ofstream(dir.path("keys.txt")) << "# leave the menu at once\n"
                                        << "dump:" << dir.path("menu.json") << " # the menu\n"
                                        << "Esc#not a comment: part of no word\n";
    std::ofstream(dir.path("ok.txt")) << "# leave the menu at once\n"
                                      << "dump:" << dir.path("menu.json") << " # the menu: Down\n"
                                      << "Esc # and out\n";
    auto refused = run_process(TAVIR_EXE, {"--key-file", dir.path("keys.txt")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(", line 3: bad key word 'Esc#not'"), std::string::npos)
        << refused.err;
    auto result = run_process(TAVIR_EXE, {"--key-file", dir.path("ok.txt")});
    EXPECT_EQ(result.status, 0) << result.err;
    // Mode 5 is the menu's own screen, dumped before Esc; a dump at the end of the run has mode 3.
    EXPECT_EQ(testing_support::read_json(dir.path("menu.json"))["mode"], 5);
}

} // namespace
