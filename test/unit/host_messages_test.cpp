// What the window and the runner say in words: counts with their nouns, and
// the window's key list naming the program's own files.
#include <gtest/gtest.h>

#include "host/formatted.h"
#include "host/key_list_overlay.h"

namespace {

TEST(HostMessages, CountsTakeThePluralButForOne) {
    struct Case {
        long count;
        const char *noun, *said;
    };
    for (const Case &c : {Case{0, "frame", "0 frames"}, Case{1, "frame", "1 frame"},
                          Case{2, "frame", "2 frames"}, Case{100000, "key", "100000 keys"}})
        EXPECT_EQ(frontend::counted(c.count, c.noun), c.said);
}

// The list Ctrl+F1 shows names the files the keys write as they are named.
TEST(HostMessages, TheWindowsKeyListNamesTheProgramsFiles) {
    for (const char *program : {"tavir", "monochart"}) {
        std::string all;
        for (const std::string &line : frontend::key_list_lines(program))
            all += line + "\n";
        EXPECT_EQ(all.find("PROGRAM"), std::string::npos) << all;
        EXPECT_NE(all.find(std::string(program) + "-0001.png"), std::string::npos) << all;
        EXPECT_NE(all.find(std::string(program) + "-0001.gif"), std::string::npos) << all;
    }
}

} // namespace
