// monochart: on an MDA in mode 7, two screens that chart every character code
// and every attribute byte, each until a key is pressed.
#include "platform/bios.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/video_segments.h"

namespace {

const u8 mda_mode = 7;
const u8 shade_block = 0xB1;
const u8 normal = 0x07;
const u8 bright = 0x0F;
const u8 reverse = 0x70;
const u8 reverse_bright = 0x78;

const u16 chart_left = 8;
const u16 groups = 8;
const u16 group_size = 32;

u16 chart_column(u16 j) {
    return static_cast<u16>(chart_left + 2 * j);
}
u8 code_of(u16 i, u16 j) {
    return static_cast<u8>(group_size * i + j);
}

// A chart screen is composed a row at a time in memory and stored with one
// block copy: every cell the shade in normal, then the chart's cells.
struct ChartRow {
    u8 bytes[2 * 80];
};

ChartRow shaded_row() {
    ChartRow row;
    for (u16 column = 0; column < 80; ++column) {
        row.bytes[2 * column] = shade_block;
        row.bytes[2 * column + 1] = normal;
    }
    return row;
}

void set_cell(ChartRow &row, u16 column, u8 character, u8 attribute) {
    row.bytes[2 * column] = character;
    row.bytes[2 * column + 1] = attribute;
}

void store_row(u16 number, const ChartRow &row) {
    write_video(mda_segment, static_cast<u16>(number * sizeof row.bytes), row.bytes,
                sizeof row.bytes);
}

// Screen 1: the character set in rows 1-8, every attribute labelled with its
// own value in rows 10-17.
void draw_character_and_attribute_charts() {
    const ChartRow shaded = shaded_row();
    for (u16 number = 0; number < 25; ++number) {
        ChartRow row = shaded;
        if (number >= 1 && number < 1 + groups) {
            u16 i = static_cast<u16>(number - 1);
            for (u16 j = 0; j < group_size; ++j)
                set_cell(row, chart_column(j), code_of(i, j), bright);
        } else if (number >= 10 && number < 10 + groups) {
            u16 i = static_cast<u16>(number - 10);
            for (u16 j = 0; j < group_size; ++j) {
                u8 code = code_of(i, j);
                char label[2];
                rt_hex_byte(label, code);
                set_cell(row, chart_column(j), static_cast<u8>(label[0]), code);
                set_cell(row, static_cast<u16>(chart_column(j) + 1), static_cast<u8>(label[1]),
                         code);
            }
        }
        store_row(number, row);
    }
}

// Screen 2: each group of the character set in normal, reverse and
// reverse-bright attributes on three rows.
void draw_character_set_in_three_attributes() {
    static const u8 attributes[3] = {normal, reverse, reverse_bright};
    const ChartRow shaded = shaded_row();
    for (u16 number = 0; number < 25; ++number) {
        ChartRow row = shaded;
        u16 i = static_cast<u16>(number / 3);
        if (i < groups)
            for (u16 j = 0; j < group_size; ++j)
                set_cell(row, chart_column(j), code_of(i, j), attributes[number % 3]);
        store_row(number, row);
    }
}

} // namespace

int main(int, char **) {
    if (bios_get_mode() != mda_mode) {
        rt_write_stderr("Not in MDA mono mode. Aborting.\n");
        return 1;
    }
    bios_set_mode(mda_mode);
    draw_character_and_attribute_charts();
    read_raw_key();
    bios_set_mode(mda_mode);
    draw_character_set_in_three_attributes();
    read_raw_key();
    bios_set_mode(mda_mode);
    return 0;
}
