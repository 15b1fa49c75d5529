// Far data lives in paragraphs of the executable counted from the load
// segment, which DOS puts right after the PSP.
#include "far_data.h"
#include "dos_backend.h"

namespace {
const u16 psp_paragraphs = 0x10;

u16 segment_of(const FarData &data) {
    return static_cast<u16>(dos_psp_segment + psp_paragraphs + data.paragraph);
}
} // namespace

u16 far_data_length(const FarData &data) {
    return data.length;
}

u8 far_data_byte(const FarData &data, u16 offset) {
    return peek_byte(segment_of(data), offset);
}
