// Golden pictures: every screen of docs/gallery/screens.txt, run and compared
// pixel by pixel with its reviewed reference in docs/gallery/ (the gallery's
// own pictures; a screen listed as NAME = OTHER with OTHER.png). A missing
// reference or a mismatch writes the picture taken as NAME-ACTUAL.png into
// the build's golden-actual/ folder, never into the sources: references are
// taken by scripts/gallery.sh (docs/gallery/README.md says how).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/run_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_png;
using testing_support::RgbImage;
using testing_support::run_process;

struct Screen {
    std::string name;    // the screen's; the test's with '-' as '_'
    std::string picture; // its reference: NAME, or the OTHER it looks like
    std::string program; // the executable
    std::string machine, monitor;
    std::vector<std::string> words;
    std::string keys;
    std::string problem; // a line of the list that cannot be read
};

std::string trimmed(const std::string &text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// One screen a line, as scripts/gallery.sh reads the same file:
// NAME[ = OTHER] | PROGRAM | MACHINE | MONITOR | WORDS | KEYS.
Screen parse_line(const std::string &line, int number) {
    Screen screen;
    screen.name = "line-" + std::to_string(number);
    std::vector<std::string> fields = split(line, '|');
    if (fields.size() != 6) {
        screen.problem = std::to_string(fields.size()) + " fields, not six";
        return screen;
    }
    static const std::regex name_pattern("([a-z0-9-]+)(\\s*=\\s*([a-z0-9-]+))?");
    std::smatch match;
    std::string name = trimmed(fields[0]);
    if (!std::regex_match(name, match, name_pattern)) {
        screen.problem = "'" + name + "' is not NAME or NAME = OTHER";
        return screen;
    }
    screen.name = match[1].str();
    screen.picture = match[3].matched ? match[3].str() : match[1].str();
    std::string program = trimmed(fields[1]);
    if (program == "tavir")
        screen.program = TAVIR_EXE;
    else if (program == "monochart")
        screen.program = MONOCHART_EXE;
    else
        screen.problem = "no program '" + program + "'";
    screen.machine = trimmed(fields[2]);
    screen.monitor = trimmed(fields[3]);
    std::istringstream words(fields[4]);
    for (std::string word; words >> word;)
        screen.words.push_back(word);
    screen.keys = trimmed(fields[5]);
    return screen;
}

std::vector<Screen> listed_screens() {
    std::vector<Screen> screens;
    std::ifstream in(fs::path(GALLERY_DIR) / "screens.txt");
    if (!in) {
        Screen unreadable;
        unreadable.name = "list";
        unreadable.problem = "cannot read screens.txt";
        screens.push_back(unreadable);
        return screens;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::string text = trimmed(line);
        if (!text.empty() && text[0] != '#')
            screens.push_back(parse_line(line, number));
    }
    return screens;
}

void PrintTo(const Screen &screen, std::ostream *out) {
    *out << screen.name;
}

class Golden : public testing::TestWithParam<Screen> {};

TEST_P(Golden, PictureMatchesTheReference) {
    const Screen &c = GetParam();
    ASSERT_TRUE(c.problem.empty()) << "docs/gallery/screens.txt: " << c.problem;
    fs::path folder = GALLERY_DIR;
    fs::path reference = folder / (c.picture + ".png");
    fs::path actual = fs::path(GOLDEN_OUTPUT_DIR) / (c.name + "-ACTUAL.png");
    fs::path shot = fs::temp_directory_path() /
                    ("golden-" + std::to_string(::getpid()) + "-" + c.name + ".png");
    std::vector<std::string> args = {"--machine",
                                     c.machine,
                                     "--headless",
                                     "--monitor",
                                     c.monitor,
                                     "--keys",
                                     c.keys + " shot:" + shot.string(),
                                     "--"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    auto run = run_process(c.program, args);
    // The keys run out while the program waits at the screen pictured.
    EXPECT_EQ(run.status, 3) << run.err;
    RgbImage got;
    std::string error;
    ASSERT_TRUE(read_png(shot, got, error)) << "no picture from the run: " << error;
    fs::create_directories(actual.parent_path());
    fs::remove(actual);
    if (!fs::exists(reference)) {
        fs::copy_file(shot, actual);
        fs::remove(shot);
        FAIL() << "no reference " << reference << "; the picture taken is " << actual
               << " (scripts/gallery.sh takes the references)";
    }
    RgbImage want;
    ASSERT_TRUE(read_png(reference, want, error)) << reference << ": " << error;
    bool same = got.width == want.width && got.height == want.height && got.rgb == want.rgb;
    if (!same)
        fs::copy_file(shot, actual);
    fs::remove(shot);
    EXPECT_TRUE(same) << "differs from " << reference << "; the picture taken is " << actual;
}

INSTANTIATE_TEST_SUITE_P(Screens, Golden, testing::ValuesIn(listed_screens()),
                         [](const testing::TestParamInfo<Screen> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
