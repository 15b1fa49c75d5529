// The CPU's side of the bus: memory and port cycles, the fetch through the
// prefetch queue, the stack, the ModR/M operands, and the clocks that come
// of them.
#include "sim/cpu8088/cpu.h"
#include "sim/cpu8088/timing.h"

namespace sim::cpu8088 {

Cpu::Cpu(CpuBus &bus) : bus_(bus) {}

// The accesses that are not to plain memory: the device's answer and the
// wait states it adds.
uint8_t Cpu::read8_slow(uint32_t linear) {
    eu_clocks_ += bus_.wait_states(linear, clocks_ + eu_clocks_);
    return bus_.read(linear);
}

void Cpu::write8_slow(uint32_t linear, uint8_t value) {
    eu_clocks_ += bus_.wait_states(linear, clocks_ + eu_clocks_);
    bus_.write(linear, value);
}

// A word is two bus cycles on the 8-bit bus; within the segment, the second
// byte of a word at offset FFFFh is at offset 0000h.
uint16_t Cpu::mem_read16(uint8_t seg, uint16_t offset) {
    add_clocks(clocks::kBusCycle);
    uint8_t low = read8(linear(seg, offset));
    return uint16_t(low | (read8(linear(seg, uint16_t(offset + 1))) << 8));
}

void Cpu::mem_write16(uint8_t seg, uint16_t offset, uint16_t value) {
    add_clocks(clocks::kBusCycle);
    write8(linear(seg, offset), uint8_t(value));
    write8(linear(seg, uint16_t(offset + 1)), uint8_t(value >> 8));
}

uint8_t Cpu::port_in(uint16_t port) {
    bus_clocks_ += clocks::kBusCycle;
    add_clocks(clocks::kIoWait);
    bus_.clock_now(clocks_ + eu_clocks_);
    return bus_.in(port);
}

void Cpu::port_out(uint16_t port, uint8_t value) {
    bus_clocks_ += clocks::kBusCycle;
    add_clocks(clocks::kIoWait);
    bus_.clock_now(clocks_ + eu_clocks_);
    bus_.out(port, value);
}

void Cpu::flush_queue() {
    queue_ = 0;
    queue_clocks_ = 0;
    flushed_ = true;
}

void Cpu::push(uint16_t value) {
    r_.gp[SP] = uint16_t(r_.gp[SP] - 2);
    mem_write16(SS, r_.gp[SP], value);
}

uint16_t Cpu::pop() {
    uint16_t value = mem_read16(SS, r_.gp[SP]);
    r_.gp[SP] = uint16_t(r_.gp[SP] + 2);
    return value;
}

void Cpu::decode_modrm(ModRm &m) {
    uint8_t byte = fetch8();
    m.mod = byte >> 6;
    m.reg = (byte >> 3) & 7;
    m.rm = byte & 7;
    if (m.mod == 3) {
        // LEA, LES and LDS of a register use the last address computed.
        m.offset = last_offset_;
        m.seg = seg_override_ >= 0 ? uint8_t(seg_override_) : uint8_t(DS);
        return;
    }
    uint16_t offset = 0;
    uint8_t seg = DS;
    switch (m.rm) {
    case 0:
        offset = uint16_t(r_.gp[BX] + r_.gp[SI]);
        break;
    case 1:
        offset = uint16_t(r_.gp[BX] + r_.gp[DI]);
        break;
    case 2:
        offset = uint16_t(r_.gp[BP] + r_.gp[SI]);
        seg = SS;
        break;
    case 3:
        offset = uint16_t(r_.gp[BP] + r_.gp[DI]);
        seg = SS;
        break;
    case 4:
        offset = r_.gp[SI];
        break;
    case 5:
        offset = r_.gp[DI];
        break;
    case 6:
        if (m.mod == 0) {
            offset = fetch16();
        } else {
            offset = r_.gp[BP];
            seg = SS;
        }
        break;
    default:
        offset = r_.gp[BX];
        break;
    }
    if (m.mod == 1)
        offset = uint16_t(offset + int8_t(fetch8()));
    else if (m.mod == 2)
        offset = uint16_t(offset + fetch16());
    m.offset = offset;
    last_offset_ = offset;
    m.seg = seg_override_ >= 0 ? uint8_t(seg_override_) : seg;
}

void Cpu::ea_clocks(const ModRm &m) {
    if (m.mod == 3)
        return;
    add_clocks(m.mod == 0 ? clocks::kEaNoDisp[m.rm] : clocks::kEaDisp[m.rm]);
    if (seg_override_ >= 0)
        add_clocks(clocks::kSegmentOverride);
}

uint8_t Cpu::rm_read8(const ModRm &m) {
    return m.mod == 3 ? reg8(m.rm) : mem_read8(m.seg, m.offset);
}
uint16_t Cpu::rm_read16(const ModRm &m) {
    return m.mod == 3 ? r_.gp[m.rm] : mem_read16(m.seg, m.offset);
}
void Cpu::rm_write8(const ModRm &m, uint8_t value) {
    if (m.mod == 3)
        reg8(m.rm) = value;
    else
        mem_write8(m.seg, m.offset, value);
}
void Cpu::rm_write16(const ModRm &m, uint16_t value) {
    if (m.mod == 3)
        r_.gp[m.rm] = value;
    else
        mem_write16(m.seg, m.offset, value);
}

// The instruction's clocks: its execution figure and the word transfers'
// second cycles (eu_clocks_), the fetch of code bytes the queue did not hold,
// and DRAM refresh cycles that found the CPU on the bus. While the execution
// unit works without the bus, the bus fills the queue, a byte a bus cycle.
void Cpu::finish_clocks() {
    unsigned stall = 0;
    int need = int(fetched_) - queue_;
    if (!bus_timing_) {
        queue_ = clocks::kQueueSize;
        clocks_ += eu_clocks_;
        return;
    }
    if (need > 0) {
        stall = unsigned(need) * clocks::kBusCycle;
        queue_ = 0;
    } else {
        queue_ -= int(fetched_);
    }
    unsigned total = eu_clocks_ + stall;
    if (flushed_) {
        queue_ = 0;
        queue_clocks_ = 0;
    } else {
        unsigned idle = eu_clocks_ > bus_clocks_ ? eu_clocks_ - bus_clocks_ : 0;
        queue_clocks_ += idle;
        while (queue_clocks_ >= clocks::kBusCycle && queue_ < clocks::kQueueSize) {
            ++queue_;
            queue_clocks_ -= clocks::kBusCycle;
        }
        if (queue_ == clocks::kQueueSize)
            queue_clocks_ = 0;
    }
    while (next_refresh_ <= clocks_ + total) {
        next_refresh_ += clocks::kRefreshPeriod;
        // The refresh cycle delays the CPU where it wanted the bus: for
        // its operands, or to fill the queue.
        if (bus_clocks_ || stall || queue_ < clocks::kQueueSize)
            total += clocks::kRefreshCycle;
    }
    clocks_ += total;
}

} // namespace sim::cpu8088
