// The runner's command line as a user meets it: short spellings, --help and
// --list-machines within 80 columns, suggestions for mistyped names, and
// standard input as a key file.
#include "support/png_file.h"
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

using testing_support::run_process;
using testing_support::ScratchDir;

namespace {

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// -h and -V are --help and --version, before the program's words as after
// other options; after -- they are the program's.
TEST(RunnerOptions, ShortSpellingsAreTheLongOptions) {
    struct Case {
        std::vector<std::string> short_form, long_form;
    };
    for (const Case &c : {Case{{"-h"}, {"--help"}}, Case{{"-V"}, {"--version"}},
                          Case{{"--machine", "vga", "-h"}, {"--help"}},
                          Case{{"/MDA", "-V", "--bogus"}, {"--version"}}}) {
        auto got = run_process(TAVIR_EXE, c.short_form);
        auto want = run_process(TAVIR_EXE, c.long_form);
        EXPECT_EQ(got.status, 0) << c.short_form.back() << ": " << got.err;
        EXPECT_EQ(got.out, want.out) << c.short_form.back();
        EXPECT_FALSE(got.out.empty());
    }
    auto program = run_process(TAVIR_EXE, {"--keys", "Esc", "--", "-h"});
    EXPECT_EQ(program.status, 1);
    EXPECT_EQ(program.err, "Unrecognised option: -h\n");
}

// Each text a terminal shows fits 80 columns, and --help names the
// programs' own switches and keys beside the runner's options.
TEST(RunnerOptions, HelpAndMachineListFitEightyColumnsAndSayWhatTheProgramTakes) {
    struct Case {
        const char *exe;
        std::vector<std::string> args;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {TAVIR_EXE,
         {"--help"},
         {"/CGA ", "/CGA0", "/CGA1", "/CGA2", "/MDA", "0 to 7", "a to h", "Esc", "3D8h", "3D9h",
          "--list-machines", "Backspace"}},
        {MONOCHART_EXE, {"--help"}, {"takes no switches", "(default mda)", "--phosphor"}},
        {TAVIR_EXE,
         {"--list-machines"},
         {"cga ", "mda ", "cga+mda ", "ega ", "vga ", "cga-planes ", "59.92 Hz", "49.82 Hz",
          "70.09 Hz"}},
    };
    for (const Case &c : cases) {
        auto result = run_process(c.exe, c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const std::string &line : lines_of(result.out))
            EXPECT_LE(line.size(), 80u) << c.args[0] << ": " << line;
        for (const std::string &text : c.named)
            EXPECT_NE(result.out.find(text), std::string::npos) << c.args[0] << ": " << text;
    }
    // "PROGRAM" stands for no file: the window's files are named as they are.
    auto help = run_process(MONOCHART_EXE, {"--help"});
    EXPECT_EQ(help.out.find("PROGRAM-"), std::string::npos);
    EXPECT_NE(help.out.find("monochart-0001.png"), std::string::npos) << help.out;
}

// A near miss is answered with the name meant; a word near nothing with
// no guess.
TEST(RunnerOptions, MistypedNamesAreAnsweredWithTheNearestOne) {
    struct Case {
        std::vector<std::string> args;
        std::string says; // in the one line of standard error
        bool suggests;
    };
    const Case cases[] = {
        {{"--machne", "cga"}, "unknown option --machne; did you mean --machine?", true},
        {{"--scael=2"}, "did you mean --scale?", true},
        {{"--phospor", "amber"}, "did you mean --phosphor?", true},
        {{"--colour"}, "unknown option --colour", false},
        {{"--machine", "vgaa"}, "unknown machine 'vgaa'; did you mean vga?", true},
        {{"--machine", "cgamda"}, "did you mean cga+mda?", true},
        {{"--machine", "pcjr"}, "unknown machine 'pcjr'", false},
        {{"--keys", "Dwon Enter"},
         "bad key word 'Dwon': unknown key name; did you mean Down?",
         true},
        {{"--keys", "Ecs"}, "did you mean Esc?", true},
        {{"--keys", "PageDwn"}, "did you mean PageDown?", true},
        {{"--keys", "Retrun"}, "did you mean Return?", true},
        {{"--keys", "Sideways"}, "bad key word 'Sideways': unknown key name", false},
    };
    for (const Case &c : cases) {
        auto result = run_process(TAVIR_EXE, c.args);
        EXPECT_EQ(result.status, 2) << c.args[0];
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("did you mean") != std::string::npos, c.suggests) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

int shell(const std::string &command) {
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// --key-file - reads the script from standard input, as --dump - writes
// standard output; a refused word there is named as standard input's.
TEST(RunnerOptions, KeyFileDashIsStandardInput) {
    ScratchDir dir;
    std::string tavir = TAVIR_EXE;
    EXPECT_EQ(shell("printf 'Down Enter\\n# a comment\\n5 dump:" + dir.path("m0.json") +
                    " Esc Esc' | " + tavir + " --key-file - 2>" + dir.path("err")),
              0);
    auto dump = testing_support::read_json(dir.path("m0.json"));
    EXPECT_EQ(dump["mode"], 0);
    EXPECT_EQ(shell("printf 'Down\\nSideways' | " + tavir + " --key-file - 2>" + dir.path("err")),
              2);
    std::ifstream err(dir.path("err"));
    std::string line;
    std::getline(err, line);
    EXPECT_EQ(line, "tavir: --key-file standard input, line 2: bad key word 'Sideways': unknown "
                    "key name");
}

} // namespace
