#include "simulated_backend.h"

#include "far_data.h"
#include "platform/platform.h"
#include "platform/raw_key.h"
#include "simulated_test_hooks.h"

#include <cstdlib>
#include <stdexcept>

namespace simulated {
namespace {
sim::Machine *current = nullptr;
std::string error_text;
unsigned long long port_read_limit = 0;
unsigned long long port_reads = 0;
} // namespace

void limit_port_reads(unsigned long long limit) {
    port_read_limit = limit;
    port_reads = 0;
}

void bind_machine(sim::Machine *machine) {
    current = machine;
    error_text.clear();
    forget_pending_scan_code();
}

sim::Machine *bound_machine() {
    return current;
}
const std::string &stderr_text() {
    return error_text;
}
void append_stderr(const char *text) {
    error_text += text;
}

static sim::Machine &machine() {
    if (!current)
        throw std::logic_error("program code ran with no simulated machine bound");
    return *current;
}

} // namespace simulated

void call_interrupt(u8 number, const RegisterSet *in, RegisterSet *out) {
    sim::CpuRegisters regs;
    regs.ax = in->ax;
    regs.bx = in->bx;
    regs.cx = in->cx;
    regs.dx = in->dx;
    regs.si = in->si;
    regs.di = in->di;
    regs.carry = in->carry != 0;
    simulated::machine().interrupt(number, regs);
    out->ax = regs.ax;
    out->bx = regs.bx;
    out->cx = regs.cx;
    out->dx = regs.dx;
    out->si = regs.si;
    out->di = regs.di;
    out->carry = regs.carry ? 1 : 0;
    out->flags = regs.flags;
}

u8 port_read(u16 port) {
    if (++simulated::port_reads == simulated::port_read_limit)
        throw simulated::PortReadLimit();
    return simulated::machine().port_in(port);
}
void port_write(u16 port, u8 value) {
    simulated::machine().port_out(port, value);
}
void disable_interrupts() {
    simulated::machine().set_interrupt_flag(false);
}
void enable_interrupts() {
    simulated::machine().set_interrupt_flag(true);
}

static u32 linear(u16 segment, u16 offset) {
    return (u32(segment) << 4) + offset;
}

u8 peek_byte(u16 segment, u16 offset) {
    return simulated::machine().cpu_read_memory(linear(segment, offset));
}
void poke_byte(u16 segment, u16 offset, u8 value) {
    simulated::machine().write_memory(linear(segment, offset), value);
}
void poke_word(u16 segment, u16 offset, u16 value) {
    // Real mode wraps within the segment at FFFFh.
    simulated::machine().write_memory(linear(segment, offset), low_byte(value));
    simulated::machine().write_memory(linear(segment, u16(offset + 1)), high_byte(value));
}

u16 far_data_length(const FarData &data) {
    return data.length;
}
u8 far_data_byte(const FarData &data, u16 offset) {
    if (offset >= data.length)
        throw std::out_of_range("far data read past its stored length");
    return data.bytes[offset];
}
