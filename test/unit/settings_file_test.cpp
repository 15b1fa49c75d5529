// Saving settings, as the window's key does: the options' lines replaced in
// place, every other line kept, the file made with its folder when missing,
// and nothing written for an option the file may not hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "host/settings_file.h"

namespace {

std::string read_all(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SettingsFile, SavingReplacesTheOptionsLinesAndKeepsTheRest) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("settings-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::string path = (dir / "tavir" / "tavir.conf").string();
    struct Step {
        std::vector<std::pair<std::string, std::string>> save;
        std::string error_part; // "" when it is written
        std::string file;       // the file afterwards
    };
    const Step steps[] = {
        {{{"--phosphor", "amber"}}, "", "--phosphor amber\n"},
        {{{"--scale", "2"}, {"--smooth", ""}}, "", "--phosphor amber\n--scale 2\n--smooth\n"},
        {{{"--phosphor", "white"}}, "", "--phosphor white\n--scale 2\n--smooth\n"},
        {{{"--shot", "x.png"}},
         "--shot is not an option",
         "--phosphor white\n--scale 2\n--smooth\n"},
        {{{"--scale", "3"}, {"--bogus", "1"}},
         "--bogus",
         "--phosphor white\n--scale 2\n--smooth\n"},
    };
    for (const Step &step : steps) {
        std::string error = frontend::save_settings(step.save, path);
        if (step.error_part.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(step.error_part), std::string::npos) << error;
        EXPECT_EQ(read_all(path), step.file);
    }
    // A file written by hand keeps its comments and order; an option's
    // second line goes, as only the first counted.
    std::ofstream(path) << "# mine\n--machine=mda  # the MDA\n\n--scale 4\n--scale 5\n";
    EXPECT_EQ(frontend::save_settings({{"--scale", "1"}, {"--machine", "vga"}}, path), "");
    EXPECT_EQ(read_all(path), "# mine\n--machine vga\n\n--scale 1\n");
    auto read = frontend::read_settings(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "--machine");
    EXPECT_EQ(read[0].value, "vga");
    EXPECT_EQ(read[1].line, 4);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "tavir"),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left";
    std::filesystem::remove_all(dir);
}

} // namespace
