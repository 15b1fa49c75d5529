// Pictures combined for the screen and written as PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "render_fixtures.h"

namespace {

namespace fs = std::filesystem;

sim::Picture solid(int width, int height, sim::Rgb c) {
    sim::Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < p.rgb.size(); i += 3) {
        p.rgb[i] = c.r;
        p.rgb[i + 1] = c.g;
        p.rgb[i + 2] = c.b;
    }
    return p;
}

TEST(SideBySide, PlacesPicturesLeftToRightTopsAlignedOnBlack) {
    sim::Rgb red{255, 0, 0}, green{0, 255, 0};
    sim::Picture p = sim::side_by_side({solid(3, 2, red), solid(2, 4, green)});
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(p.height, 4);
    EXPECT_EQ(sim::pixel_at(p, 2, 1), red);
    EXPECT_EQ(sim::pixel_at(p, 0, 2), sim::Rgb{});
    EXPECT_EQ(sim::pixel_at(p, 3, 0), green);
    EXPECT_EQ(sim::pixel_at(p, 4, 3), green);
}

class WritePng : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("render_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(WritePng, WritesAPngFileAndNothingElse) {
    fs::path file = dir / "shot.png";
    ASSERT_TRUE(sim::write_png(file.string(), solid(4, 3, {1, 2, 3})));
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(WritePng, ReplacesAnExistingFile) {
    fs::path file = dir / "shot.png";
    std::ofstream(file) << "old";
    ASSERT_TRUE(sim::write_png(file.string(), solid(2, 2, {})));
    EXPECT_GT(fs::file_size(file), 3u);
}

TEST_F(WritePng, FailsForAPathThatCannotBeWritten) {
    EXPECT_FALSE(sim::write_png((dir / "missing" / "shot.png").string(), solid(2, 2, {})));
    fs::path file = dir / "is_a_folder";
    fs::create_directories(file);
    EXPECT_FALSE(sim::write_png(file.string(), solid(2, 2, {})));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(WritePng, FailsForAnEmptyPicture) {
    EXPECT_FALSE(sim::write_png((dir / "empty.png").string(), sim::Picture{}));
    EXPECT_FALSE(fs::exists(dir / "empty.png"));
}

} // namespace
