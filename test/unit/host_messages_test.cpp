// What the window and the runner say in words: counts with their nouns, and
// the window's key list naming the program's own files.
#include <gtest/gtest.h>

#include "host/formatted.h"
#include "host/key_list_overlay.h"
#include "host/window_commands.h"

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

// --output-dir: the numbered files, and the recording's temporary file
// beside them, are in the folder named, the first free number taken there.
TEST(HostMessages, TheWindowsFilesGoToTheOutputFolder) {
    struct Case {
        std::string folder, taken, first_free;
    };
    for (const Case &c : {Case{"", "", "tavir-0001.png"}, Case{"shots", "", "shots/tavir-0001.png"},
                          Case{"shots/", "shots/tavir-0001.png", "shots/tavir-0002.png"},
                          Case{"/tmp/x", "tavir-0001.png", "/tmp/x/tavir-0001.png"}}) {
        frontend::set_window_files_folder(c.folder);
        EXPECT_EQ(frontend::next_screenshot_name(
                      "tavir", [&](const std::string &path) { return path == c.taken; }),
                  c.first_free);
    }
    frontend::set_window_files_folder("");
}

} // namespace
