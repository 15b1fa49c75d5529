// The translator test on DOS: the case table built through the 8086 chain,
// its lines written to RESULTS.TXT in the current folder through INT 21h.
// Exit code 0, or 2 when the file cannot be made, 3 when a write fails, 4 on
// a bad command line.
#include "driver.h"
#include "platform/platform.h"

namespace {

const u8 dos_services = 0x21;
const char results_name[] = "RESULTS.TXT";
const u16 buffer_size = 1024;

char buffer[buffer_size];
u16 buffered;
u16 results_handle;
bool write_failed;

u16 near_address(const void *p) {
    return static_cast<u16>(reinterpret_cast<u32>(p));
}

// One INT 21h call; false when DOS sets the carry.
bool dos_call(RegisterSet &regs) {
    call_interrupt(dos_services, &regs, &regs);
    return regs.carry == 0;
}

void flush() {
    if (buffered == 0)
        return;
    RegisterSet regs = {};
    regs.ax = 0x4000;
    regs.bx = results_handle;
    regs.cx = buffered;
    regs.dx = near_address(buffer);
    if (!dos_call(regs) || regs.ax != buffered)
        write_failed = true;
    buffered = 0;
}

void collect(const char *text, u16 length) {
    if (buffered + length > buffer_size)
        flush();
    for (u16 k = 0; k < length; ++k)
        buffer[buffered++] = text[k];
}

} // namespace

int main(int argc, char **argv) {
    u16 first, count;
    if (!table_test::case_range(argc, argv, first, count))
        return 4;
    RegisterSet regs = {};
    regs.ax = 0x3C00; // create, or truncate, with no attributes
    regs.dx = near_address(results_name);
    if (!dos_call(regs))
        return 2;
    results_handle = regs.ax;
    table_test::run_cases(collect, first, count);
    flush();
    regs = {};
    regs.ax = 0x3E00;
    regs.bx = results_handle;
    bool closed = dos_call(regs);
    return write_failed || !closed ? 3 : 0;
}
