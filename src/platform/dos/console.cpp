// The DOS standard error stream (read_raw_key is shared: platform/raw_key.cpp).
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {
const u8 dos_services = 0x21;
const u8 carriage_return = 0x0D;
const u8 line_feed = 0x0A;
const u16 stderr_handle = 2;

void write_handle(u16 handle, const char *bytes, u16 count) {
    RegisterSet regs = {};
    regs.ax = 0x4000;
    regs.bx = handle;
    regs.cx = count;
    regs.dx = static_cast<u16>(reinterpret_cast<u32>(bytes));
    call_interrupt(dos_services, &regs, &regs);
}
} // namespace

// The console wants CR LF; the programs' texts end lines with LF alone, as a
// C library's text stream would translate them.
void rt_write_stderr(const char *text) {
    static const char crlf[2] = {carriage_return, line_feed};
    const char *run = text;
    for (const char *p = text;; ++p) {
        if (*p != 0 && *p != line_feed)
            continue;
        if (p > run)
            write_handle(stderr_handle, run, static_cast<u16>(p - run));
        if (*p == 0)
            return;
        write_handle(stderr_handle, crlf, 2);
        run = p + 1;
    }
}
