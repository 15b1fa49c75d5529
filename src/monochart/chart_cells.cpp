#include "monochart/chart_cells.h"

#include "platform/platform.h"
#include "platform/video_segments.h"

namespace {
const u16 mda_columns = 80;
} // namespace

void put_chart_cell(u16 column, u16 row, u8 character, u8 attribute) {
    u16 offset = static_cast<u16>((row * mda_columns + column) * 2);
    poke_byte(mda_segment, offset, character);
    poke_byte(mda_segment, static_cast<u16>(offset + 1), attribute);
}

void put_chart_string(u16 column, u16 row, const char *text, u8 attribute) {
    for (; *text; ++text) {
        put_chart_cell(column, row, static_cast<u8>(*text), attribute);
        if (++column >= mda_columns) {
            column = 0;
            ++row;
        }
    }
}
