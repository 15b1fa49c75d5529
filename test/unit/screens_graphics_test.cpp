// The picture copy and the graphics test screens of modes 4, 5 and 6.
#include "screens_fixture.h"

#include "data/pictures.h"
#include "far_data.h"
#include "platform/bios.h"
#include "screens/graphics_tests.h"

#include <algorithm>

using namespace screen_tests;

namespace {

const uint16_t picture_start = 0x140;
const size_t copied_bytes = 0x4000 - picture_start;

uint8_t stored_or_zero(const FarData &image, size_t k) {
    return k < image.length ? image.bytes[k] : 0;
}

void fill_video(BoundMachine &m, uint8_t value) {
    for (uint32_t k = 0; k < 0x4000; ++k)
        m.machine().write_memory(0xB8000 + k, value);
}

struct StoredLength {
    uint16_t length;
};

class LoadScreenImage : public ::testing::TestWithParam<StoredLength> {};

TEST_P(LoadScreenImage, CopiesFrom140hToTheEndAndZeroesWhatIsNotStored) {
    uint16_t length = GetParam().length;
    std::vector<uint8_t> bytes(length);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(0x80 | (k % 127)); // never zero
    FarData image{bytes.data(), length};
    auto m = fresh_machine("cga");
    bios_set_mode(4);
    fill_video(*m, 0x5A);

    load_screen_image(image); // the host back end throws on a read past the length

    auto memory = m->bytes_at(cga_segment, 0, 0x4000);
    for (size_t k = 0; k < picture_start; ++k)
        ASSERT_EQ(memory[k], 0x5A) << "offset " << k << " is above the picture";
    for (size_t k = 0; k < copied_bytes; ++k)
        ASSERT_EQ(memory[picture_start + k], stored_or_zero(image, k)) << "image byte " << k;
}

INSTANTIATE_TEST_SUITE_P(StoredLengths, LoadScreenImage,
                         ::testing::Values(StoredLength{0}, StoredLength{100}, StoredLength{16000},
                                           StoredLength{16063}, StoredLength{16064},
                                           StoredLength{16384}),
                         [](const auto &info) {
                             return "length_" + std::to_string(info.param.length);
                         });

struct PictureCase {
    uint8_t mode;
    const FarData *image;
    uint8_t mode_control;
    uint8_t colour_select;
};

class GraphicsScreen : public ::testing::TestWithParam<PictureCase> {};

void run_picture_test(uint8_t mode) {
    if (mode == 6)
        test_640x200_mode();
    else
        test_320x200_mode(mode);
}

TEST_P(GraphicsScreen, ShowsThePictureFromScanLine8UnderTheStatusLine) {
    const PictureCase &param = GetParam();
    auto m = fresh_machine("cga", 5);
    auto shots = snapshots();
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000);
    m->key_names({"Esc"});

    run_test_screen([mode = param.mode] { run_picture_test(mode); });

    ASSERT_EQ(shots->taken.size(), 1u);
    const auto &memory = shots->taken[0];
    for (size_t k = 0; k < copied_bytes; ++k) {
        size_t offset = picture_start + k;
        if (offset >= 0x2000 && offset < 0x2000 + picture_start)
            continue; // odd lines of the status band: the status line's
        ASSERT_EQ(memory[offset], stored_or_zero(*param.image, k)) << "image byte " << k;
    }
    // Picture line 191 is screen line 199: the last line of the odd bank.
    EXPECT_EQ(memory[0x2000 + 99 * 80], param.image->bytes[8192 + 95 * 80]);

    // Scan lines 0-7 hold the status line alone, 28 characters of 8 cells.
    for (int y = 0; y < 8; ++y)
        for (int x = 28 * 8; x < 320; ++x)
            ASSERT_EQ(cga_pixel(memory, x, y), 0) << "status band pixel " << x << "," << y;
    EXPECT_EQ(m->bda(0x49), 5); // back on the UI screen
}

TEST_P(GraphicsScreen, KeysChangeTheRegistersButNeverThePicture) {
    const PictureCase &param = GetParam();
    auto m = fresh_machine("cga", 5);
    auto shots = snapshots();
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000);
    m->keys({'1', '4', 'f'});
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000);
    m->key_names({"Esc"});

    run_test_screen([mode = param.mode] { run_picture_test(mode); });

    ASSERT_EQ(shots->taken.size(), 2u);
    auto outside_status = [](const std::vector<uint8_t> &memory) {
        // The two banks' picture areas, each past its status rows.
        std::vector<uint8_t> out(memory.size() - 2 * picture_start);
        auto next = std::copy(memory.begin() + picture_start, memory.begin() + 0x2000, out.begin());
        std::copy(memory.begin() + 0x2000 + picture_start, memory.end(), next);
        return out;
    };
    EXPECT_EQ(outside_status(shots->taken[0]), outside_status(shots->taken[1]));

    auto writes = port_writes_to(*m, {0x3D8, 0x3D9});
    uint8_t control = param.mode_control;
    std::vector<PortWrite> expected = {{0x3D8, uint8_t(control ^ 0x02)},
                                       {0x3D8, uint8_t(control ^ 0x12)},
                                       {0x3D9, uint8_t(param.colour_select ^ 0x20)}};
    ASSERT_GE(writes.size(), 3u);
    // The mode sets may write the registers too; the keys' writes come between them.
    bool found =
        std::search(writes.begin(), writes.end(), expected.begin(), expected.end()) != writes.end();
    EXPECT_TRUE(found);
    EXPECT_EQ(modes_set(*m), (std::vector<int>{param.mode, 5, 5}));
}

INSTANTIATE_TEST_SUITE_P(Modes4To6, GraphicsScreen,
                         ::testing::Values(PictureCase{4, &image_320x200, 0x2A, 0x30},
                                           PictureCase{5, &image_320x200, 0x2E, 0x30},
                                           PictureCase{6, &image_640x200, 0x1E, 0x3F}),
                         [](const auto &info) {
                             return "mode_" + std::to_string(info.param.mode);
                         });

TEST(GraphicsScreen, StatusLineShowsTheStoredRegisterValuesAfterEachKey) {
    auto m = fresh_machine("cga", 5);
    auto shots = snapshots();
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000);
    m->keys({'2'});
    snapshot_at_next_wait(*m, shots, cga_segment, 0, 0x4000);
    m->key_names({"Esc"});

    run_test_screen([] { test_640x200_mode(); });

    ASSERT_EQ(shots->taken.size(), 2u);
    EXPECT_TRUE(graphics_status_shows(shots->taken[0], status_text(0x1E, 0x3F)));
    EXPECT_TRUE(graphics_status_shows(shots->taken[1], status_text(0x1A, 0x3F)));
}

} // namespace
