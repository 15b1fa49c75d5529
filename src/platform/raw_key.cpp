// read_raw_key over the DOS console read, the same on both back ends: DOS
// hands Enter over as a carriage return, the programs expect a line feed, and
// the byte after an extended key's 00h is a scan code, whatever its value.
#include "platform/raw_key.h"

#include "platform/platform.h"

namespace {
const u8 dos_services = 0x21;
const u8 extended_lead = 0x00;
const u8 carriage_return = 0x0D;
const u8 line_feed = 0x0A;

bool scan_code_next = false;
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

void forget_pending_scan_code() {
    scan_code_next = false;
}
