// The Intel 8088, as an IBM PC or XT runs it: every opcode the chip decodes
// (its aliases and undocumented forms included), counted in clocks of its
// 4.77 MHz clock.
//
// Use:
//     sim::cpu8088::FlatBus bus;          // 1 MiB of memory, ports read FFh
//     sim::cpu8088::Cpu cpu(bus);
//     bus.load(0x10100, bytes, size);     // code at 1000:0100
//     cpu.regs().seg[sim::cpu8088::CS] = 0x1000;
//     cpu.regs().ip = 0x0100;
//     cpu.step();                         // one instruction (a whole rep run)
//     uint16_t ax = cpu.regs().gp[sim::cpu8088::AX];
// Every memory and port access goes through the CpuBus the CPU was made
// with; plain memory pages may be handed to the CPU (map_fast_page) to be
// read and written without a call.
#pragma once

#include <array>
#include <cstdint>

#include "sim/cpu8088/cpu_bus.h"
#include "sim/cpu8088/registers.h"

namespace sim::cpu8088 {

class Cpu {
  public:
    explicit Cpu(CpuBus &bus);

    Registers &regs() { return r_; }
    const Registers &regs() const { return r_; }

    // Executes one instruction with its prefixes; a string instruction with
    // a repeat prefix runs to its end. A pending trap (TF) follows it.
    void step();
    // Raises interrupt `number` as the INT instruction does (flags, CS, IP
    // pushed; IF and TF cleared; CS:IP from the vector table).
    void interrupt(uint8_t number);
    // A far return from an interrupt, as IRET does (for a service that the
    // bus answered in place of a handler).
    void interrupt_return();

    // Clocks of 4.77 MHz since power-on, and instructions executed.
    uint64_t clocks() const { return clocks_; }
    uint64_t instructions() const { return instructions_; }
    // HLT stops the CPU until an interrupt, which this machine never raises
    // on its own: the run's owner decides.
    bool halted() const { return halted_; }
    void clear_halt() { halted_ = false; }

    // Plain memory the CPU may use directly: page `page` (4 KB, linear
    // page << 12) is `memory`; null sends that page's accesses to the bus.
    // Pages that go to the bus may cost wait states.
    void map_fast_page(unsigned page, uint8_t *memory) { fast_[page] = memory; }
    // Execution at a linear address in [first, first + count) calls the
    // bus's trap with the offset instead of fetching there (the BIOS's own
    // entry points).
    void set_trap_range(uint32_t first, uint32_t count) {
        trap_first_ = first;
        trap_count_ = count;
    }
    // Whether clocks count the fetch of code the prefetch queue lacks and the
    // PC's DRAM refresh (on: the default), or only the execution figures
    // with the 8-bit bus's word transfers and wait states.
    void set_bus_timing(bool enabled) { bus_timing_ = enabled; }

  private:
    struct ModRm {
        uint8_t mod, reg, rm;
        uint16_t offset; // memory operands
        uint8_t seg;
    };

    // Bus access with the 8088's clocks: plain memory here, the rest
    // through the bus.
    uint8_t read8(uint32_t linear) {
        linear &= 0xFFFFF;
        bus_clocks_ += 4;
        if (uint8_t *page = fast_[linear >> 12])
            return page[linear & 0xFFF];
        return read8_slow(linear);
    }
    void write8(uint32_t linear, uint8_t value) {
        linear &= 0xFFFFF;
        bus_clocks_ += 4;
        if (uint8_t *page = fast_[linear >> 12])
            page[linear & 0xFFF] = value;
        else
            write8_slow(linear, value);
    }
    uint8_t read8_slow(uint32_t linear);
    void write8_slow(uint32_t linear, uint8_t value);
    uint8_t mem_read8(uint8_t seg, uint16_t offset) { return read8(linear(seg, offset)); }
    uint16_t mem_read16(uint8_t seg, uint16_t offset);
    void mem_write8(uint8_t seg, uint16_t offset, uint8_t value) {
        write8(linear(seg, offset), value);
    }
    void mem_write16(uint8_t seg, uint16_t offset, uint16_t value);
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t value);
    uint32_t linear(uint8_t seg, uint16_t offset) const {
        return ((uint32_t(r_.seg[seg]) << 4) + offset) & 0xFFFFF;
    }

    uint8_t fetch8() {
        ++fetched_;
        uint32_t at = linear(CS, r_.ip++);
        if (uint8_t *page = fast_[at >> 12])
            return page[at & 0xFFF];
        return bus_.read(at);
    }
    uint16_t fetch16() {
        uint8_t low = fetch8();
        return uint16_t(low | (fetch8() << 8));
    }
    void flush_queue();
    void push(uint16_t value);
    uint16_t pop();

    void decode_modrm(ModRm &m);
    uint8_t rm_read8(const ModRm &m);
    uint16_t rm_read16(const ModRm &m);
    void rm_write8(const ModRm &m, uint8_t value);
    void rm_write16(const ModRm &m, uint16_t value);
    uint8_t &reg8(unsigned index) {
        return reinterpret_cast<uint8_t *>(r_.gp)[kByteRegister[index]];
    }

    void execute(uint8_t opcode);
    void group1(uint8_t opcode);
    void group2(uint8_t opcode);
    void group3(uint8_t opcode);
    void group45(uint8_t opcode);
    void string_op(uint8_t opcode);
    bool string_once(uint8_t opcode);
    void divide_error();
    void jump_short(bool taken);
    void far_jump(uint16_t segment, uint16_t offset);

    // The clocks of one instruction: its execution figure, then the bus.
    void add_clocks(unsigned clocks) { eu_clocks_ += clocks; }
    void ea_clocks(const ModRm &m);
    void finish_clocks();

    static constexpr uint8_t kByteRegister[8] = {0, 2, 4, 6, 1, 3, 5, 7};

    CpuBus &bus_;
    Registers r_{};
    std::array<uint8_t *, 256> fast_{};
    uint32_t trap_first_ = 0, trap_count_ = 0;

    // Prefix state of the instruction in progress.
    int8_t seg_override_ = -1;
    uint8_t rep_ = 0;             // 0, F2h or F3h
    uint16_t instruction_ip_ = 0; // the first prefix's offset
    uint16_t instruction_cs_ = 0;
    uint16_t last_offset_ = 0; // the last effective address computed

    bool halted_ = false;
    bool bus_timing_ = true;
    // Interrupts (and TF's trap) wait one instruction after MOV SS / POP SS
    // and after a prefix.
    bool inhibit_trap_ = false;

    uint64_t clocks_ = 0;
    uint64_t instructions_ = 0;
    unsigned eu_clocks_ = 0;    // this instruction's execution clocks
    unsigned bus_clocks_ = 0;   // this instruction's memory and port bus cycles
    unsigned fetched_ = 0;      // code bytes this instruction took
    bool flushed_ = false;      // this instruction jumped: the queue starts again
    int queue_ = 0;             // bytes in the prefetch queue
    unsigned queue_clocks_ = 0; // idle bus clocks towards the next fetch
    uint64_t next_refresh_ = 72;
};

} // namespace sim::cpu8088
