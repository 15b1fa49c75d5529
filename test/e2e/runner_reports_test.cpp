// What the runner says at the end of a run about the run itself: writes that
// no adapter answered, and a run that has neither a window nor a key script.
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::run_process;

namespace {

TEST(RunnerReports, WritesNoAdapterAnsweredEndTheRunWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string line_part; // empty: nothing on standard error
    } cases[] = {
        // The MDA screen drawn on a machine with only a CGA.
        {{"--machine", "cga", "--keys", "Esc", "/MDA"},
         "tavir: writes to a video window no adapter of the cga machine answers: "},
        {{"--machine", "cga+mda", "--keys", "Esc", "/MDA"}, ""},
        {{"--machine", "cga", "--keys", "Esc"}, ""},
    };
    for (const Case &c : cases) {
        auto result = run_process(TAVIR_EXE, c.args);
        std::string where = c.args[1] + " " + c.args.back();
        EXPECT_EQ(result.status, 0) << where << ": " << result.err;
        if (c.line_part.empty()) {
            EXPECT_EQ(result.err, "") << where;
            continue;
        }
        EXPECT_EQ(result.err.rfind(c.line_part, 0), 0u) << where << ": " << result.err;
        EXPECT_NE(result.err.find(" to B0000h-B7FFFh\n"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// The tests run with no display: without a key script there is nothing to run.
TEST(RunnerReports, NoDisplayAndNoKeyScriptIsAUsageError) {
    for (const char *exe : {TAVIR_EXE, MONOCHART_EXE}) {
        auto result = run_process(exe, {});
        EXPECT_EQ(result.status, 2) << exe;
        EXPECT_NE(result.err.find(": no display to open a window on, and no key script (--keys or "
                                  "--key-file) to run without one\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

} // namespace
