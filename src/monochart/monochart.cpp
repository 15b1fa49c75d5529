// monochart: on an MDA in mode 7, two screens that chart every character code
// and every attribute byte, each until a key is pressed.
#include "monochart/chart_cells.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "platform/runtime.h"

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

void fill_screen() {
    for (u16 row = 0; row < 25; ++row)
        for (u16 column = 0; column < 80; ++column)
            put_chart_cell(column, row, shade_block, normal);
}

// Screen 1: the character set in rows 1-8, every attribute labelled with its
// own value in rows 10-17.
void draw_character_and_attribute_charts() {
    fill_screen();
    for (u16 i = 0; i < groups; ++i)
        for (u16 j = 0; j < group_size; ++j)
            put_chart_cell(chart_column(j), static_cast<u16>(1 + i), code_of(i, j), bright);
    for (u16 i = 0; i < groups; ++i) {
        for (u16 j = 0; j < group_size; ++j) {
            u8 code = code_of(i, j);
            char label[3];
            rt_format(label, sizeof label, "%02x", code);
            put_chart_string(chart_column(j), static_cast<u16>(10 + i), label, code);
        }
    }
}

// Screen 2: each group of the character set in normal, reverse and
// reverse-bright attributes on three rows.
void draw_character_set_in_three_attributes() {
    fill_screen();
    for (u16 i = 0; i < groups; ++i) {
        for (u16 j = 0; j < group_size; ++j) {
            u8 code = code_of(i, j);
            u16 row = static_cast<u16>(3 * i);
            put_chart_cell(chart_column(j), row, code, normal);
            put_chart_cell(chart_column(j), static_cast<u16>(row + 1), code, reverse);
            put_chart_cell(chart_column(j), static_cast<u16>(row + 2), code, reverse_bright);
        }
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
