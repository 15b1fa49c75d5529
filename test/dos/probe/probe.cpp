// RTPROBE.EXE: exercises the DOS back end's runtime and reports on the console,
// one result a line, for the harness to read from text memory. The exit
// code is the number of command-line words.
#include "far_data.h"
#include "platform/platform.h"
#include "platform/runtime.h"

extern const FarData probe_blob_a; // byte k = 7k + 3, 30000 bytes
extern const FarData probe_blob_b; // byte k = 13k + 91, 16383 bytes
extern const FarData probe_blob_c; // byte k = k, 30001 bytes

namespace {

void line(const char *text) {
    rt_write_stderr(text);
    rt_write_stderr("\n");
}

void show_format_cases() {
    char out[64];
    rt_format(out, sizeof out, "F1 [%02x|%02X|%x|%4u|%-]", 0x0A, 0xBE, 0xBEEF, 42u);
    line(out);
    rt_format(out, sizeof out, "F2 [%d|%d|%05d|%3d|%u]", 0, -12345, -42, 7, 65535u);
    line(out);
    rt_format(out, sizeof out, "F3 [%s|%6s|%c|%3c|%%]", "ab", "cd", 'Q', 'R');
    line(out);
    rt_format(out, 6, "F4 truncated");
    line(out);
    u16 written = rt_format(out, sizeof out, "%s", "seven!!");
    rt_format(out, sizeof out, "F5 %u %u", written, rt_strlen("twelve chars"));
    line(out);
}

void show_comparisons() {
    char out[64];
    rt_format(out, sizeof out, "C1 %d %d %d %d", rt_equal_ignore_case("/cga1", "/CGA1"),
              rt_equal_ignore_case("/CGA", "/CGA1"), rt_equal_ignore_case("", ""),
              rt_equal_ignore_case("[", "{"));
    line(out);
}

void show_heap() {
    char out[64];
    void *first = rt_alloc(20000);
    void *second = rt_alloc(10);
    rt_free(first);
    void *again = rt_alloc(20000);
    void *huge = nullptr;
    rt_free(again);
    huge = rt_alloc(60000);
    rt_format(out, sizeof out, "H1 %d %d %d %d", first != nullptr, second == nullptr,
              again == first, huge == nullptr);
    line(out);
}

void show_interrupt_call() {
    char out[64];
    // INT 21h AH=30h: DOS version in AL.AH; the carry is stored as 0 or 1.
    RegisterSet regs = {};
    regs.ax = 0x3000;
    call_interrupt(0x21, &regs, &regs);
    // INT 21h AH=3Dh on a file that does not exist: carry set, AX = error.
    RegisterSet missing = {};
    missing.ax = 0x3D00;
    missing.dx = static_cast<u16>(reinterpret_cast<u32>("NOFILE.XYZ"));
    RegisterSet result = {};
    call_interrupt(0x21, &missing, &result);
    rt_format(out, sizeof out, "I1 %u %u %u %u", regs.ax != 0x3000, regs.carry, result.carry,
              result.ax == 2);
    line(out);
}

void show_far_memory() {
    char out[64];
    poke_word(0xB800, 0x3FFE, 0x1234);
    u8 low = peek_byte(0xB800, 0x3FFE);
    u8 high = peek_byte(0xB800, 0x3FFF);
    poke_byte(0xB800, 0x3FFE, 0x56);
    rt_format(out, sizeof out, "M1 %02x %02x %02x %02x", low, high, peek_byte(0xB800, 0x3FFE),
              peek_byte(0x0040, 0x0049));
    line(out);
}

// Counts the bytes of a blob that differ from its pattern.
u16 pattern_faults(const FarData &data, u16 multiplier, u16 addend) {
    u16 faults = 0;
    for (u16 k = 0; k < far_data_length(data); ++k)
        if (far_data_byte(data, k) != static_cast<u8>(k * multiplier + addend))
            ++faults;
    return faults;
}

void show_far_data() {
    char out[64];
    rt_format(out, sizeof out, "D1 %u %u %u %u %u %u", far_data_length(probe_blob_a),
              pattern_faults(probe_blob_a, 7, 3), far_data_length(probe_blob_b),
              pattern_faults(probe_blob_b, 13, 91), far_data_length(probe_blob_c),
              pattern_faults(probe_blob_c, 1, 0));
    line(out);
}

// Four console bytes, fed by the harness as 0Dh, 00h, 0Dh, 41h: a carriage
// return comes as 0Ah, except as the scan code after an extended key's 00h.
void show_keys() {
    char out[64];
    u8 keys[4];
    for (u8 &key : keys)
        key = read_raw_key();
    rt_format(out, sizeof out, "K1 %02x %02x %02x %02x", keys[0], keys[1], keys[2], keys[3]);
    line(out);
}

} // namespace

int main(int argc, char **argv) {
    line("RTPROBE");
    show_format_cases();
    show_comparisons();
    show_heap();
    show_interrupt_call();
    show_far_memory();
    show_far_data();
    show_keys();
    for (int k = 1; k < argc; ++k) {
        char out[64];
        rt_format(out, sizeof out, "A%d <%s>", k, argv[k]);
        line(out);
    }
    return argc - 1;
}
