// Golden pictures: what each screen of the programs looks like on the
// simulated monitors, compared pixel by pixel with the reviewed references
// in this folder. A missing reference is written as the candidate (and the
// test fails until it is looked at and committed); a mismatch writes
// NAME-ACTUAL.png beside the reference. See README.md.
#include <gtest/gtest.h>
#include <png.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct GoldenCase {
    const char *name;
    const char *program; // TAVIR_EXE or MONOCHART_EXE
    const char *machine;
    const char *words;            // the program's command line, or ""
    const char *keys;             // pressed before the picture is taken
    const char *monitor = "rgbi"; // the runner's --monitor: the CGA's monitor
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

bool read_png(const fs::path &path, Image &out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

int run(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, PictureMatchesTheReference) {
    const GoldenCase &c = GetParam();
    fs::path folder = GOLDEN_DIR;
    fs::path reference = folder / (std::string(c.name) + ".png");
    fs::path actual = folder / (std::string(c.name) + "-ACTUAL.png");
    fs::path shot = fs::temp_directory_path() /
                    ("golden-" + std::to_string(::getpid()) + "-" + c.name + ".png");
    std::vector<std::string> args = {c.program,
                                     "--machine",
                                     c.machine,
                                     "--headless",
                                     std::string("--monitor=") + c.monitor,
                                     "--keys",
                                     std::string(c.keys) + " shot:" + shot.string()};
    if (*c.words)
        args.push_back(c.words);
    run(args); // the run ends when the keys run out; only the picture counts
    Image got;
    ASSERT_TRUE(read_png(shot, got)) << "no picture from the run";
    fs::remove(actual);
    if (!fs::exists(reference)) {
        fs::copy_file(shot, reference);
        fs::remove(shot);
        FAIL() << "no reference: wrote the candidate " << reference
               << "; look at it, then commit it";
    }
    Image want;
    ASSERT_TRUE(read_png(reference, want));
    bool same = got.width == want.width && got.height == want.height && got.rgb == want.rgb;
    if (!same)
        fs::copy_file(shot, actual);
    fs::remove(shot);
    EXPECT_TRUE(same) << "differs from " << reference << "; the picture taken is " << actual;
}

// The UI screen of each kind with the menu open, each help page, each test
// screen (and the plane mode), the 160x100 screen on an EGA and a VGA too,
// a few with bits flipped, both monochart screens;
// the CGA's graphics screens, 160x100 and one text mode on the composite
// monitor, with and without the colour burst (3D8h bit 2, key 2).
INSTANTIATE_TEST_SUITE_P(
    Screens, Golden,
    testing::Values(
        GoldenCase{"ui_cga", TAVIR_EXE, "cga", "", ""},
        GoldenCase{"ui_mda", TAVIR_EXE, "mda", "", ""},
        GoldenCase{"ui_vga", TAVIR_EXE, "vga", "", ""},
        GoldenCase{"ui_ega", TAVIR_EXE, "ega", "", ""},
        GoldenCase{"ui_cga_mda_on_mda", TAVIR_EXE, "cga+mda", "/MDA", ""},
        GoldenCase{"ui_vga_mode7", TAVIR_EXE, "vga", "/MDA", ""},
        GoldenCase{"help1", TAVIR_EXE, "cga", "", "Enter"},
        GoldenCase{"help2", TAVIR_EXE, "cga", "", "Enter Space"},
        GoldenCase{"mode0", TAVIR_EXE, "cga", "", "Down Enter"},
        GoldenCase{"mode1", TAVIR_EXE, "cga", "", "Down*2 Enter"},
        GoldenCase{"mode2", TAVIR_EXE, "cga", "", "Down*3 Enter"},
        GoldenCase{"mode3", TAVIR_EXE, "cga", "", "Down*4 Enter"},
        GoldenCase{"mode4", TAVIR_EXE, "cga", "", "Down*5 Enter"},
        GoldenCase{"mode5", TAVIR_EXE, "cga", "", "Down*6 Enter"},
        GoldenCase{"mode6", TAVIR_EXE, "cga", "", "Down*7 Enter"},
        GoldenCase{"lores", TAVIR_EXE, "cga", "", "Down*8 Enter"},
        GoldenCase{"lores_vga", TAVIR_EXE, "vga", "", "Down*8 Enter"},
        GoldenCase{"lores_ega", TAVIR_EXE, "ega", "", "Down*8 Enter"},
        GoldenCase{"plane_mode", TAVIR_EXE, "cga-planes", "", "Down*7 Enter"},
        GoldenCase{"mode3_flipped_h", TAVIR_EXE, "cga", "", "Down*4 Enter h"},
        GoldenCase{"mode4_flipped_1f", TAVIR_EXE, "cga", "", "Down*5 Enter 1 f"},
        GoldenCase{"mode6_flipped_4b", TAVIR_EXE, "cga", "", "Down*7 Enter 4 b"},
        GoldenCase{"composite_mode1", TAVIR_EXE, "cga", "", "Down*2 Enter", "composite"},
        GoldenCase{"composite_mode4", TAVIR_EXE, "cga", "", "Down*5 Enter", "composite"},
        GoldenCase{"composite_mode5", TAVIR_EXE, "cga", "", "Down*6 Enter", "composite"},
        GoldenCase{"composite_mode6_flipped_2", TAVIR_EXE, "cga", "", "Down*7 Enter 2",
                   "composite"},
        GoldenCase{"composite_lores", TAVIR_EXE, "cga", "", "Down*8 Enter", "composite"},
        GoldenCase{"monochart1", MONOCHART_EXE, "mda", "", ""},
        GoldenCase{"monochart2", MONOCHART_EXE, "mda", "", "Space"}),
    [](const testing::TestParamInfo<GoldenCase> &info) { return std::string(info.param.name); });

} // namespace
