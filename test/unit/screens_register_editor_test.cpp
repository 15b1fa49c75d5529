// The register bit keys, the three status lines and the test-screen key loop,
// observed through the port log, the BIOS data area and video memory.
#include "screens_fixture.h"
#include "sim/cga/adapter.h"

#include "data/font.h"
#include "platform/bios.h"
#include "screens/register_editor.h"

using namespace screen_tests;

namespace {

const uint16_t mode_control_port = 0x3D8;
const uint16_t colour_select_port = 0x3D9;

struct BitKey {
    char key;
    uint16_t port;
    uint8_t bit;
};

class FlipKey : public ::testing::TestWithParam<BitKey> {};

TEST_P(FlipKey, FlipsOneBitInTheCopyAndWritesTheWholeByte) {
    const BitKey &param = GetParam();
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    uint16_t copy = param.port == mode_control_port ? 0x65 : 0x66;
    uint8_t before = m->bda(copy);
    m->machine().clear_log();

    flip_register_bit(uint8_t(param.key));

    uint8_t expected = uint8_t(before ^ (1u << param.bit));
    EXPECT_EQ(m->bda(copy), expected);
    ASSERT_EQ(m->port_writes().size(), 1u);
    EXPECT_EQ(m->port_writes()[0].port, param.port);
    EXPECT_EQ(m->port_writes()[0].value, expected);

    // The same key again gives back the old value.
    flip_register_bit(uint8_t(param.key));
    EXPECT_EQ(m->bda(copy), before);
    EXPECT_EQ(m->port_writes().back().value, before);
}

std::vector<BitKey> all_bit_keys() {
    std::vector<BitKey> keys;
    for (uint8_t bit = 0; bit < 8; ++bit) {
        keys.push_back({char('0' + bit), mode_control_port, bit});
        keys.push_back({char('a' + bit), colour_select_port, bit});
    }
    return keys;
}

std::string key_name(const ::testing::TestParamInfo<BitKey> &info) {
    return std::string("key_") + info.param.key;
}

INSTANTIATE_TEST_SUITE_P(AllBitKeys, FlipKey, ::testing::ValuesIn(all_bit_keys()), key_name);

class InertKey : public ::testing::TestWithParam<uint8_t> {};

TEST_P(InertKey, ChangesNothingAndWritesNoPort) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    auto before = m->bytes_at(0x40, 0x65, 2);
    m->machine().clear_log();

    flip_register_bit(GetParam());

    EXPECT_TRUE(m->port_writes().empty());
    EXPECT_EQ(m->bytes_at(0x40, 0x65, 2), before);
}

INSTANTIATE_TEST_SUITE_P(OutsideBothRanges, InertKey,
                         ::testing::Values(uint8_t('A'), uint8_t('H'), uint8_t('8'), uint8_t('9'),
                                           uint8_t('i'), uint8_t(' '), uint8_t('/'), uint8_t('`'),
                                           uint8_t(0x00), uint8_t(0x0A), uint8_t(0xB0),
                                           uint8_t(0xE1)));

TEST(FlipRegisterBit, WritesTheByteAsStoredEvenWhenTheRegisterDiffered) {
    // The copy is the record: a register that was changed behind the BIOS
    // gets the copy's value, not its own with one bit flipped.
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    port_write(mode_control_port, 0x00);
    m->machine().clear_log();

    flip_register_bit('3');

    ASSERT_EQ(m->port_writes().size(), 1u);
    EXPECT_EQ(m->port_writes()[0].value, 0x29 ^ 0x08);
    EXPECT_EQ(sim::cga_state(m->machine().video_cards())->mode_control, m->bda(0x65));
}

class TextStatus : public ::testing::TestWithParam<uint8_t> {};

TEST_P(TextStatus, ShowsBothRegistersOnRowZeroInLightGrey) {
    auto m = fresh_machine("cga");
    bios_set_mode(GetParam());
    auto rest_before = m->bytes_at(cga_segment, 56, 4000 - 56);

    show_status_text();

    auto row = m->bytes_at(cga_segment, 0, 56);
    EXPECT_EQ(text_at(row, 0, 28), status_text(m->bda(0x65), m->bda(0x66)));
    for (size_t k = 0; k < 28; ++k)
        EXPECT_EQ(row[2 * k + 1], 0x07) << "attribute of column " << k;
    EXPECT_EQ(m->bytes_at(cga_segment, 56, 4000 - 56), rest_before);
}

INSTANTIATE_TEST_SUITE_P(FortyAndEightyColumns, TextStatus,
                         ::testing::Values(uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)));

TEST(TextStatus, ShowsValuesBelow10hWithALeadingZero) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    m->machine().write_memory(0x465, 0x09);
    m->machine().write_memory(0x466, 0x00);

    show_status_text();

    EXPECT_EQ(text_at(*m, cga_segment, 0, 28), "Control reg=09 Colour reg=00");
}

TEST(PutTextString, WrapsToTheNextRowAtTheLineWidth) {
    auto m = fresh_machine("cga");
    bios_set_mode(1);

    put_text_string(38, 2, 40, "wxyz", 0x1E);

    EXPECT_EQ(text_at(*m, cga_segment, 2 * (40 * 2 + 38), 2), "wx");
    EXPECT_EQ(text_at(*m, cga_segment, 2 * (40 * 3), 2), "yz");
    EXPECT_EQ(m->byte_at(cga_segment, 2 * (40 * 3) + 3), 0x1E);
}

TEST(GraphicsStatus, DrawsTheFontInPixelValue3OnBackground0InScanLines0To7) {
    auto m = fresh_machine("cga");
    bios_set_mode(4);
    // Pixels the status must cover, set to a value it never draws.
    for (uint16_t offset : {0, 0x2000, 0x50, 0x2050})
        for (uint16_t k = 0; k < 80; ++k)
            m->machine().write_memory(0xB8000 + offset + k, 0xAA);

    show_status_graphics();

    auto memory = m->bytes_at(cga_segment, 0, 0x4000);
    EXPECT_TRUE(graphics_status_shows(memory, status_text(m->bda(0x65), m->bda(0x66))));
    for (int y = 0; y < 4; ++y) // the lines pre-filled above, beyond the text
        for (int x = 28 * 8; x < 320; ++x)
            ASSERT_EQ(cga_pixel(memory, x, y), 2) << "pixel " << x << "," << y;
}

// What one large glyph of colour 07h must look like: cell attributes of the
// 4 x 8 cells, left pixel in the high nibble.
uint8_t large_cell_attribute(uint8_t character, int glyph_row, int cell, uint8_t colour) {
    uint8_t bits = ui_font[8 * character + glyph_row];
    auto pixel = [&](int x) { return (bits & (0x80 >> x)) ? colour & 0x0F : colour >> 4; };
    return uint8_t(pixel(2 * cell) << 4 | pixel(2 * cell + 1));
}

TEST(LargeGlyph, IsFourCellsOfRightHalfBlocksOnEightCellRows) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);

    put_large_glyph(2, 1, 'A', 0x1E); // yellow on blue

    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 4; ++c) {
            uint16_t offset = uint16_t(160 * (8 + r) + 2 * (8 + c));
            EXPECT_EQ(m->byte_at(cga_segment, offset), 0xDE);
            EXPECT_EQ(m->byte_at(cga_segment, offset + 1), large_cell_attribute('A', r, c, 0x1E))
                << "row " << r << " cell " << c;
        }
    }
    // Nothing left of, right of or below the glyph: still the mode set's blanks.
    EXPECT_EQ(m->byte_at(cga_segment, 160 * 8 + 14), 0x20);
    EXPECT_EQ(m->byte_at(cga_segment, 160 * 8 + 24), 0x20);
    EXPECT_EQ(m->byte_at(cga_segment, 160 * 16 + 16), 0x20);
}

TEST(LargeString, WrapsAfterTwentyGlyphs) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);

    put_large_string(19, 0, "XY", 0x07);

    EXPECT_EQ(m->byte_at(cga_segment, 2 * 76), 0xDE);
    EXPECT_EQ(m->byte_at(cga_segment, 1280), 0xDE); // Y at column 0 of glyph row 1
    EXPECT_EQ(m->byte_at(cga_segment, 1280 + 1), large_cell_attribute('Y', 0, 0, 0x07));
}

void expect_large_line(BoundMachine &m, int glyph_row, const std::string &text) {
    for (size_t g = 0; g < text.size(); ++g)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 4; ++c) {
                uint16_t offset = uint16_t(160 * (8 * glyph_row + r) + 2 * (4 * g + c));
                ASSERT_EQ(m.byte_at(cga_segment, offset), 0xDE);
                ASSERT_EQ(m.byte_at(cga_segment, offset + 1),
                          large_cell_attribute(uint8_t(text[g]), r, c, 0x07))
                    << "glyph " << g << " of line " << glyph_row;
            }
}

TEST(Status160x100, ShowsTwoLinesOfLargeTypeWithLeadingZeros) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    m->machine().write_memory(0x465, 0x09);
    m->machine().write_memory(0x466, 0x3f);

    show_status_160x100();

    expect_large_line(*m, 0, "Control reg=09");
    expect_large_line(*m, 1, "Colour reg= 3f");
    // Cells 56 onward of the status rows stay as the mode set left them.
    EXPECT_EQ(m->byte_at(cga_segment, 2 * 56), 0x20);
    EXPECT_EQ(m->byte_at(cga_segment, 160 * 15 + 2 * 56), 0x20);
    EXPECT_EQ(m->byte_at(cga_segment, 160 * 16), 0x20);
}

// A status writer that counts its calls and draws the text status.
int status_calls = 0;
void counting_status() {
    ++status_calls;
    show_status_text();
}

TEST(RegisterKeyLoop, RedrawsAfterEveryKeyButEscAndFlipsOnlyBitKeys) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    auto copies = m->bytes_at(0x40, 0x65, 2);
    m->machine().clear_log();
    status_calls = 0;
    m->keys({'A', 'H', '8', '9', ' '});
    m->key_names({"Esc"});

    run_screen([] { register_key_loop(counting_status); });

    EXPECT_EQ(status_calls, 5);
    EXPECT_TRUE(port_writes_to(*m, {mode_control_port, colour_select_port}).empty());
    EXPECT_EQ(m->bytes_at(0x40, 0x65, 2), copies);
    EXPECT_EQ(text_at(*m, cga_segment, 0, 28), status_text(copies[0], copies[1]));
}

TEST(RegisterKeyLoop, EscAloneReturnsWithoutRedrawOrPortWrite) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    m->machine().clear_log();
    status_calls = 0;
    m->key_names({"Esc"});

    run_screen([] { register_key_loop(counting_status); });

    EXPECT_EQ(status_calls, 0);
    EXPECT_TRUE(m->port_writes().empty());
}

TEST(RegisterKeyLoop, ExtendedKeyIsTwoKeysAndItsScanCodeFlipsLikeADigit) {
    auto m = fresh_machine("cga");
    bios_set_mode(3);
    m->machine().clear_log();
    status_calls = 0;
    m->key_names({"Alt+B", "Esc"}); // 00h, then scan code 30h: key 0

    run_screen([] { register_key_loop(counting_status); });

    EXPECT_EQ(status_calls, 2);
    auto writes = port_writes_to(*m, {mode_control_port, colour_select_port});
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (PortWrite{mode_control_port, 0x28}));
    EXPECT_EQ(m->bda(0x65), 0x28);
    EXPECT_EQ(text_at(*m, cga_segment, 0, 28), status_text(0x28, 0x30));
}

TEST(RegisterKeyLoop, CopyEqualsTheLastValueWrittenAfterASeriesOfKeys) {
    auto m = fresh_machine("cga");
    bios_set_mode(4);
    m->machine().clear_log();
    m->keys({'5', 'f', 'h', '0', 'f', 'a', '7'});
    m->key_names({"Esc"});

    run_screen([] { register_key_loop(show_status_graphics); });

    auto control = port_writes_to(*m, {mode_control_port});
    auto colour = port_writes_to(*m, {colour_select_port});
    ASSERT_EQ(control.size(), 3u);
    ASSERT_EQ(colour.size(), 4u);
    EXPECT_EQ(control.back().value, m->bda(0x65));
    EXPECT_EQ(colour.back().value, m->bda(0x66));
    EXPECT_EQ(m->bda(0x65), 0x2A ^ 0x20 ^ 0x01 ^ 0x80);
    EXPECT_EQ(m->bda(0x66), 0x30 ^ 0x80 ^ 0x01);
    EXPECT_EQ(sim::cga_state(m->machine().video_cards())->mode_control, m->bda(0x65));
    EXPECT_EQ(sim::cga_state(m->machine().video_cards())->colour_select, m->bda(0x66));
}

} // namespace
