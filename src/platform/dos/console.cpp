// The DOS console: one key without echo, and the standard error stream.
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {
const u8 dos_services = 0x21;
const u8 extended_lead = 0x00;
const u8 carriage_return = 0x0D;
const u8 line_feed = 0x0A;
const u16 stderr_handle = 2;

// The byte after an extended lead is a scan code, never a carriage return.
bool scan_code_next = false;

void write_handle(u16 handle, const char *bytes, u16 count) {
    RegisterSet regs = {};
    regs.ax = 0x4000;
    regs.bx = handle;
    regs.cx = count;
    regs.dx = static_cast<u16>(reinterpret_cast<u32>(bytes));
    call_interrupt(dos_services, &regs, &regs);
}
} // namespace

u8 read_raw_key() {
    RegisterSet regs = {};
    regs.ax = 0x0800;
    call_interrupt(dos_services, &regs, &regs);
    u8 key = low_byte(regs.ax);
    bool is_scan_code = scan_code_next;
    scan_code_next = !is_scan_code && key == extended_lead;
    if (!is_scan_code && key == carriage_return)
        return line_feed;
    return key;
}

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
