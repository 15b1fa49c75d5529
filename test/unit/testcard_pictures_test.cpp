// The stored test-card pictures, read back through their data records: byte
// layouts, zero tails and the card elements the mode tests rely on.
#include "data/pictures.h"
#include "far_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A stored byte; bytes past the stored length count as zero.
int byte_at(const FarData &image, int k) {
    return k < image.length ? image.bytes[k] : 0;
}

// ScreenImage: even lines in the first 8 KB bank, odd lines in the second.
int line_offset(int y) {
    return (y % 2) * 8192 + (y / 2) * 80;
}

int pixel_4_colour(const FarData &image, int x, int y) {
    return (byte_at(image, line_offset(y) + x / 4) >> (6 - 2 * (x % 4))) & 3;
}

int pixel_1_bit(const FarData &image, int x, int y) {
    return (byte_at(image, line_offset(y) + x / 8) >> (7 - x % 8)) & 1;
}

int pixel_planes(int x, int y) {
    return pixel_1_bit(plane_image_blue, x, y) | pixel_1_bit(plane_image_green, x, y) << 1 |
           pixel_1_bit(plane_image_red, x, y) << 2 | pixel_1_bit(plane_image_intensity, x, y) << 3;
}

int pixel_cells(int x, int y) {
    const int attribute = byte_at(image_160x100, y * 160 + (x / 2) * 2 + 1);
    return x % 2 == 0 ? attribute >> 4 : attribute & 15;
}

// One picture as pixel values, with the values its frame blocks use.
struct Form {
    std::string name;
    int width;
    int height;
    std::function<int(int, int)> pixel;
    int dark;
    int light;
    int line_width; // grid lines, in pixels
    int line_height;
    double aspect; // pixel height over pixel width on a 4:3 monitor
};

std::vector<Form> forms() {
    return {
        {"320x200", 320, 192, [](int x, int y) { return pixel_4_colour(image_320x200, x, y); }, 0,
         3, 2, 2, 1.2},
        {"640x200", 640, 192, [](int x, int y) { return pixel_1_bit(image_640x200, x, y); }, 0, 1,
         4, 2, 2.4},
        {"160x100", 160, 84, pixel_cells, 0, 15, 1, 1, 1.2},
        {"planes", 640, 192, pixel_planes, 0, 15, 4, 2, 2.4},
    };
}

struct PixelRun {
    int value;
    int length;
};

std::vector<PixelRun> runs_along_row(const Form &form, int y) {
    std::vector<PixelRun> runs;
    for (int x = 0; x < form.width; ++x) {
        const int value = form.pixel(x, y);
        if (!runs.empty() && runs.back().value == value)
            ++runs.back().length;
        else
            runs.push_back({value, 1});
    }
    return runs;
}

struct Stored {
    const char *name;
    const FarData *image;
    int length;
};

const Stored stored[] = {
    {"image_320x200", &image_320x200, 16384},
    {"image_640x200", &image_640x200, 16384},
    {"image_160x100", &image_160x100, 16000},
    {"plane_image_blue", &plane_image_blue, 16384},
    {"plane_image_green", &plane_image_green, 16384},
    {"plane_image_red", &plane_image_red, 16384},
    {"plane_image_intensity", &plane_image_intensity, 16000},
};

TEST(TestcardLayout, StoredLengths) {
    for (const Stored &s : stored) {
        EXPECT_EQ(s.image->length, s.length) << s.name;
    }
}

TEST(TestcardLayout, ZeroTailsStayZero) {
    struct Tail {
        int begin;
        int end;
    };
    const std::vector<Tail> screen_tails = {{7680, 8192}, {15872, 16384}};
    const std::vector<Tail> cell_tails = {{13440, 16000}};
    for (const Stored &s : stored) {
        const bool cells = s.image == &image_160x100;
        for (const Tail &tail : cells ? cell_tails : screen_tails) {
            int nonzero = 0;
            for (int k = tail.begin; k < tail.end; ++k)
                nonzero += byte_at(*s.image, k) != 0;
            EXPECT_EQ(nonzero, 0) << s.name << " bytes " << tail.begin << "-" << tail.end - 1;
        }
    }
}

TEST(TestcardLayout, ScreenImagesHoldPictureInBothBanks) {
    // A picture mistakenly laid out in one bank leaves the other blank.
    for (const Stored &s : stored) {
        if (s.image == &image_160x100)
            continue;
        int even = 0, odd = 0;
        for (int k = 0; k < 7680; ++k) {
            even += byte_at(*s.image, k) != 0;
            odd += byte_at(*s.image, 8192 + k) != 0;
        }
        EXPECT_GT(even, 1000) << s.name;
        EXPECT_GT(odd, 1000) << s.name;
    }
}

TEST(TestcardLayout, EveryShownCellIsTheRightHalfBlock) {
    int wrong = 0;
    for (int row = 0; row < 84; ++row)
        for (int cell = 0; cell < 80; ++cell)
            wrong += byte_at(image_160x100, row * 160 + cell * 2) != 0xDE;
    EXPECT_EQ(wrong, 0);
}

TEST(TestcardContent, PlanePictureShowsEveryColourButDarkGrey) {
    std::vector<int> census(16, 0);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 640; ++x)
            ++census[pixel_planes(x, y)];
    for (int colour = 0; colour < 16; ++colour) {
        if (colour == 8) {
            EXPECT_EQ(census[colour], 0) << "dark grey";
        } else {
            EXPECT_GT(census[colour], 0) << "colour " << colour;
        }
    }
    // Light grey is the field colour: a large share of the picture.
    EXPECT_GT(census[7], 640 * 192 / 4);
}

TEST(TestcardContent, FrameBlocksAlternateAlongTopAndBottomEdges) {
    for (const Form &form : forms()) {
        for (int y : {1, form.height / 28, form.height - 2}) {
            const auto runs = runs_along_row(form, y);
            SCOPED_TRACE(form.name + " row " + std::to_string(y));
            ASSERT_GE(runs.size(), 15u);
            ASSERT_LE(runs.size(), 23u);
            for (std::size_t k = 0; k < runs.size(); ++k) {
                EXPECT_TRUE(runs[k].value == form.dark || runs[k].value == form.light);
                EXPECT_GE(runs[k].length, form.width / 40) << "block " << k;
                if (k > 0) {
                    EXPECT_NE(runs[k].value, runs[k - 1].value);
                }
            }
            EXPECT_EQ(runs.front().value, runs.back().value) << "frame is symmetric";
        }
    }
}

// Lengths of the runs of `is_line` positions from `from` to `to`.
std::vector<int> line_runs(int from, int to, const std::function<bool(int)> &is_line) {
    std::vector<int> runs;
    int run = 0;
    for (int p = from; p < to; ++p) {
        if (is_line(p)) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

TEST(TestcardContent, GridLinesKeepTheirThickness) {
    // Down the middle of the third column and along the middle of the second
    // row, both field outside the circle. A line pixel is light together with
    // its neighbours across the line, which no dither pattern is. Misplaced
    // lines or bytes split or widen the lines.
    for (const Form &form : forms()) {
        SCOPED_TRACE(form.name);
        auto light = [&](int x, int y) { return form.pixel(x, y) == form.light; };
        const int x = form.width * 5 / 38;
        const auto across = line_runs(form.height / 12, form.height * 11 / 12, [&](int y) {
            return light(x - 1, y) && light(x, y) && light(x + 1, y);
        });
        EXPECT_GE(across.size(), 9u);
        for (int run : across)
            EXPECT_EQ(run, form.line_height);

        const int y = form.height * 3 / 28;
        const auto along = line_runs(form.width * 3 / 38, form.width / 4, [&](int p) {
            return light(p, y - 1) && light(p, y) && light(p, y + 1);
        });
        EXPECT_GE(along.size(), 3u);
        for (int run : along)
            EXPECT_EQ(run, form.line_width);
    }
}

TEST(TestcardContent, CircleIsRoundOnTheMonitor) {
    // The rim's inner edge, found leftwards through the black centre area
    // (pure black, so the first light pixel is the rim) and downwards through
    // the bottom band (maybe dithered, so only a solid light run counts).
    for (const Form &form : forms()) {
        SCOPED_TRACE(form.name);
        auto solid_light = [&](int x, int y) {
            return form.pixel(x - 1, y) == form.light && form.pixel(x, y) == form.light &&
                   form.pixel(x + 1, y) == form.light;
        };
        const int cx = form.width / 2, cy = form.height / 2;
        const int row = cy + form.height / 64 + 1;
        int left = cx - form.width / 8;
        while (left > 0 && form.pixel(left, row) != form.light)
            --left;
        int bottom = cy + form.height / 3;
        while (bottom < form.height && !solid_light(cx, bottom))
            ++bottom;
        const double across = cx - left - 1;
        const double down = (bottom - cy) * form.aspect;
        EXPECT_NEAR(across, down, across * 0.04 + 2) << "left " << left << " bottom " << bottom;
        EXPECT_GT(down, form.height * 0.35 * form.aspect);
    }
}

// A grating: at least `width` pixels that alternate column by column and
// repeat unchanged down `lines` lines, which no dither pattern does.
bool has_single_pixel_grating(const Form &form, int width, int lines) {
    for (int top = 0; top + lines <= form.height; ++top) {
        int run = 0;
        for (int x = 1; x < form.width; ++x) {
            bool column_ok = true;
            for (int y = top; y < top + lines && column_ok; ++y)
                column_ok = form.pixel(x, y) != form.pixel(x - 1, y) &&
                            form.pixel(x, y) == form.pixel(x, top) &&
                            (form.pixel(x, y) == form.dark || form.pixel(x, y) == form.light);
            run = column_ok ? run + 1 : 0;
            if (run >= width)
                return true;
        }
    }
    return false;
}

TEST(TestcardContent, GratingsArePureSinglePixelLines) {
    for (const Form &form : forms()) {
        EXPECT_TRUE(has_single_pixel_grating(form, form.width / 40, form.height / 12)) << form.name;
    }
}

TEST(TestcardContent, FourColourBarsHoldCyanAndMagentaBlocks) {
    // Search the bar band, the upper middle of the circle, away from the stripes.
    const Form form = forms()[0];
    bool cyan = false, magenta = false;
    for (int y = 60; y < 90; ++y)
        for (const PixelRun &run : runs_along_row(form, y)) {
            cyan = cyan || (run.value == 1 && run.length >= 30);
            magenta = magenta || (run.value == 2 && run.length >= 30);
        }
    EXPECT_TRUE(cyan);
    EXPECT_TRUE(magenta);
}

TEST(TestcardContent, SixteenColourBarsInOrder) {
    const std::vector<int> bars = {14, 11, 10, 13, 6};
    for (const Form &form : forms()) {
        if (form.light != 15)
            continue;
        bool found = false;
        for (int y = form.height / 4; y < form.height / 2 && !found; ++y) {
            std::vector<int> wide;
            for (const PixelRun &run : runs_along_row(form, y))
                if (run.length >= form.width / 16)
                    wide.push_back(run.value);
            found = std::search(wide.begin(), wide.end(), bars.begin(), bars.end()) != wide.end();
        }
        EXPECT_TRUE(found) << form.name;
    }
}

TEST(TestcardContent, PlaneStripesAreCyanAboveBrownBelow) {
    const Form form = forms()[3];
    for (int x : {40, 599}) {
        EXPECT_EQ(form.pixel(x, 60), 3) << "x " << x;
        EXPECT_EQ(form.pixel(x, 130), 6) << "x " << x;
    }
}

} // namespace
