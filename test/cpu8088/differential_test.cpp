// The 8088 core against an independent CPU emulator: Unicorn (QEMU's x86) in
// 16-bit mode runs the same random instruction streams from the same random
// registers and memory; the registers, the flags each instruction defines and
// the memory it wrote are compared after every instruction.
//
// Each instruction is made where execution stands, so jumps, calls and
// interrupts (through random vectors) lead the stream anywhere. Where an
// 8088 and Unicorn's later CPU differ by design, the case is named in
// kDifferences: the instruction still runs on the core, and Unicorn takes
// the core's state afterwards.
//
// CPU8088_DIFF_INSTRUCTIONS sets the count (a few thousand by default),
// CPU8088_DIFF_SEED the first seed; a failure prints the seed and the step.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sim/cpu8088/cpu.h"

namespace {

using namespace sim::cpu8088;

// The core's bus, noting what each instruction wrote.
class RecordingBus : public FlatBus {
  public:
    uint8_t read(uint32_t linear) override {
        accessed.push_back(linear & 0xFFFFF);
        return FlatBus::read(linear);
    }
    void write(uint32_t linear, uint8_t value) override {
        accessed.push_back(linear & 0xFFFFF);
        FlatBus::write(linear, value);
    }
    std::vector<uint32_t> accessed;
};

// What an instruction is, as far as the comparison needs: its opcode after
// the prefixes, the ModR/M reg and mod fields, and the prefixes.
struct Decoded {
    uint8_t op = 0;
    uint8_t reg = 0, mod = 0, rm = 0;
    bool rep = false, lock = false;
};

Decoded decode(const uint8_t *bytes) {
    Decoded d;
    size_t k = 0;
    for (;; ++k) {
        uint8_t b = bytes[k];
        if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E)
            continue;
        if (b == 0xF2 || b == 0xF3) {
            d.rep = true;
            continue;
        }
        if (b == 0xF0) {
            d.lock = true;
            continue;
        }
        break;
    }
    d.op = bytes[k];
    d.mod = bytes[k + 1] >> 6;
    d.reg = (bytes[k + 1] >> 3) & 7;
    d.rm = bytes[k + 1] & 7;
    return d;
}

// The flags an instruction leaves defined (the rest are compared only where
// it must leave them as they were).
uint16_t defined_flags(const Decoded &d, const Registers &before) {
    using namespace flag;
    const uint16_t all = kStored;
    uint8_t op = d.op;
    if (op < 0x40 && (op & 7) < 6) {
        unsigned alu = op >> 3;
        return (alu == 1 || alu == 4 || alu == 6) ? uint16_t(all & ~AF) : all;
    }
    if (op >= 0x80 && op <= 0x83)
        return (d.reg == 1 || d.reg == 4 || d.reg == 6) ? uint16_t(all & ~AF) : all;
    switch (op) {
    case 0x84:
    case 0x85:
    case 0xA8:
    case 0xA9:
        return uint16_t(all & ~AF);
    case 0x27:
    case 0x2F:
        return uint16_t(all & ~OF);
    case 0x37:
    case 0x3F:
        return uint16_t(all & ~(OF | SF | ZF | PF));
    case 0xD4:
    case 0xD5:
        return uint16_t(all & ~(OF | AF | CF));
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3: {
        unsigned count = (op & 2) ? before.byte(CL) : 1;
        if (count == 0)
            return all;
        uint16_t mask = all;
        if (d.reg >= 4)
            mask &= uint16_t(~AF);
        if (count != 1)
            mask &= uint16_t(~OF);
        // A later CPU leaves CF undefined for a shift by the operand's width
        // or more; the 8088 shifts it out bit by bit.
        if (d.reg >= 4 && count >= ((op & 1) ? 16u : 8u))
            mask &= uint16_t(~CF);
        return mask;
    }
    case 0xF6:
    case 0xF7:
        if (d.reg == 4 || d.reg == 5)
            return uint16_t(all & ~(SF | ZF | AF | PF));
        if (d.reg >= 6)
            return uint16_t(all & ~kArithmetic);
        return d.reg <= 1 ? uint16_t(all & ~AF) : all;
    default:
        return all;
    }
}

// Where the 8088 and a later x86 differ by design; each a reason to let the
// core's result stand.
const char *difference(const Decoded &d, const Registers &before) {
    uint8_t op = d.op;
    if (op == 0x0F)
        return "0Fh is POP CS on the 8088, the two-byte opcodes' escape later";
    if (op >= 0x60 && op <= 0x6F)
        return "60h-6Fh are the conditional jumps again on the 8088, 186 instructions later";
    if (op == 0xC0 || op == 0xC1)
        return "C0h/C1h are RET imm/RET on the 8088, shifts by an immediate later";
    if (op == 0xC8 || op == 0xC9)
        return "C8h/C9h are RETF imm/RETF on the 8088, ENTER/LEAVE later";
    if (op == 0xF1)
        return "F1h is a LOCK prefix on the 8088, INT1 later";
    if (op >= 0xD8 && op <= 0xDF)
        return "ESC: the PC has no coprocessor, Unicorn emulates an x87";
    if (op >= 0xD0 && op <= 0xD3 && d.reg == 6)
        return "shift group field 6 is SETMO on the 8088, SHL later";
    if ((op >= 0xD2 && op <= 0xD3) && before.byte(CL) >= 32)
        return "shift counts are not masked to 5 bits on the 8088";
    if (op == 0xFE && d.reg >= 2)
        return "FEh fields 2-7 run as FFh's on the 8088, invalid later";
    if (op == 0xFF && d.reg == 7)
        return "FFh field 7 is PUSH again on the 8088, invalid later";
    if ((op == 0x8C || op == 0x8E) && d.reg >= 4)
        return "MOV with a segment register decodes two bits of it on the 8088; FS/GS later";
    if (op == 0x8E && (d.reg & 3) == CS)
        return "MOV CS, r/m works on the 8088, invalid later";
    if ((op == 0x8D || op == 0xC4 || op == 0xC5) && d.mod == 3)
        return "LEA/LES/LDS of a register use the last address on the 8088, invalid later";
    if (op == 0xFF && (d.reg == 3 || d.reg == 5) && d.mod == 3)
        return "far CALL/JMP through a register: no operand, invalid later";
    if ((op == 0xF6 || op == 0xF7) && d.reg == 1)
        return "F6h/F7h field 1 is TEST again on the 8088, invalid in Unicorn";
    if ((op == 0xC6 || op == 0xC7 || op == 0x8F) && d.reg != 0)
        return "C6h, C7h and 8Fh ignore the ModR/M reg field on the 8088, invalid later";
    if (op == 0x54 || (op == 0xFF && d.reg == 6 && d.mod == 3 && d.rm == SP))
        return "PUSH SP stores the decremented SP on the 8088";
    if ((op == 0x37 || op == 0x3F))
        return "AAA/AAS adjust AL and AH apart on the 8088, AX as one later";
    if (op == 0x9C)
        return "PUSHF stores bits 12-15 as ones on the 8088";
    if (op == 0xF6 && d.reg == 7 && d.rep)
        return "a repeat prefix on IDIV changes the quotient's sign on the 8088";
    return nullptr;
}

bool same(const Registers &a, const Registers &b) {
    return std::memcmp(a.gp, b.gp, sizeof a.gp) == 0 &&
           std::memcmp(a.seg, b.seg, sizeof a.seg) == 0 && a.ip == b.ip &&
           ((a.flags ^ b.flags) & flag::kStored) == 0;
}

std::string show(const Registers &r);

struct Unicorn {
    static constexpr uint64_t kNowhere = 0xFFFFFFFF;
    uc_engine *uc = nullptr;
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x100000);
    std::vector<uint8_t> *ports = nullptr;
    int interrupt = -1;
    bool stopped_short = false; // the last step ran nothing

    Unicorn() {
        if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK)
            throw std::runtime_error("uc_open");
        // The 64 KB above 1 MiB that segment arithmetic reaches are the
        // first 64 KB again, as on a PC (its A20 line off).
        uc_mem_map_ptr(uc, 0, 0x100000, UC_PROT_ALL, memory.data());
        uc_mem_map_ptr(uc, 0x100000, 0x10000, UC_PROT_ALL, memory.data());
        uc_hook hook;
        uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void *>(&on_interrupt), this, 1, 0);
        uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void *>(&on_in), this, 1, 0,
                    UC_X86_INS_IN);
        uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void *>(&on_out), this, 1, 0,
                    UC_X86_INS_OUT);
    }
    ~Unicorn() { uc_close(uc); }

    static void on_interrupt(uc_engine *uc, uint32_t number, void *self) {
        static_cast<Unicorn *>(self)->interrupt = int(number);
        uc_emu_stop(uc);
    }
    static uint32_t on_in(uc_engine *, uint32_t port, int size, void *self) {
        auto &ports = *static_cast<Unicorn *>(self)->ports;
        uint32_t value = ports[port & 0xFFFF];
        if (size == 2)
            value |= uint32_t(ports[(port + 1) & 0xFFFF]) << 8;
        return value;
    }
    static void on_out(uc_engine *, uint32_t port, int size, uint32_t value, void *self) {
        auto &ports = *static_cast<Unicorn *>(self)->ports;
        ports[port & 0xFFFF] = uint8_t(value);
        if (size == 2)
            ports[(port + 1) & 0xFFFF] = uint8_t(value >> 8);
    }

    static constexpr int kGp[8] = {UC_X86_REG_AX, UC_X86_REG_CX, UC_X86_REG_DX, UC_X86_REG_BX,
                                   UC_X86_REG_SP, UC_X86_REG_BP, UC_X86_REG_SI, UC_X86_REG_DI};
    static constexpr int kSeg[4] = {UC_X86_REG_ES, UC_X86_REG_CS, UC_X86_REG_SS, UC_X86_REG_DS};

    // Writes the registers that differ (a segment register's write costs
    // Unicorn a flush of its translations).
    void set(const Registers &r) {
        Registers now = get();
        for (int k = 0; k < 8; ++k) {
            uint64_t v = r.gp[k];
            if (now.gp[k] != r.gp[k])
                uc_reg_write(uc, kGp[k], &v);
        }
        for (int k = 0; k < 4; ++k) {
            uint64_t v = r.seg[k];
            if (now.seg[k] != r.seg[k]) {
                uc_reg_write(uc, kSeg[k], &v);
            }
        }
        uint64_t flags = r.flags & flag::kStored;
        uc_reg_write(uc, UC_X86_REG_EFLAGS, &flags);
    }
    Registers get() {
        Registers r;
        for (int k = 0; k < 8; ++k) {
            uint64_t v = 0;
            uc_reg_read(uc, kGp[k], &v);
            r.gp[k] = uint16_t(v);
        }
        for (int k = 0; k < 4; ++k) {
            uint64_t v = 0;
            uc_reg_read(uc, kSeg[k], &v);
            r.seg[k] = uint16_t(v);
        }
        // In 16-bit mode Unicorn's program counter reads (and starts) as the
        // linear address CS * 16 + IP.
        uint64_t pc = 0, flags = 0;
        uc_reg_read(uc, UC_X86_REG_EIP, &pc);
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
        r.ip = uint16_t(pc - (uint64_t(r.seg[CS]) << 4));
        r.flags = uint16_t(flags);
        return r;
    }
    // One instruction: a string instruction under a repeat prefix comes back
    // to itself after each element.
    // `next` is where the core went (an instruction that jumps to itself
    // changes nothing either).
    void step(const Registers &start, bool repeated_string, uint32_t next) {
        Registers now = start;
        stopped_short = false;
        for (;;) {
            drop_translations();
            const uint64_t begin = (uint64_t(now.seg[CS]) << 4) + now.ip;
            // (The end address must be one no code reaches: 0 would stop a
            // run that begins at address 0 at once.)
            error = uc_emu_start(uc, begin, kNowhere, 0, 1);
            if (error != UC_ERR_OK || interrupt >= 0)
                return;
            now = get();
            // Unicorn now and then stops before the instruction (after
            // writes near code) and, run again, runs on past it: such a step
            // is not compared.
            if (same(now, start) && next != begin) {
                stopped_short = true;
                return;
            }
            if (!repeated_string)
                return;
            if (now.ip != start.ip || now.seg[CS] != start.seg[CS])
                return;
        }
    }
    void write(uint32_t address, const uint8_t *bytes, size_t size) {
        uc_mem_write(uc, address, bytes, size);
        if (!stale.empty() && stale.back().second == address)
            stale.back().second = uint32_t(address + size);
        else
            stale.push_back({address, uint32_t(address + size)});
    }
    // Code Unicorn translated before must be translated again.
    void drop_translations() {
        for (auto [first, last] : stale)
            // (and those that begin a little before and run into it)
            uc_ctl_remove_cache(uc, first >= 64 ? first - 64 : 0, last);
        stale.clear();
    }
    std::vector<std::pair<uint32_t, uint32_t>> stale; // written ranges
    uc_err error = UC_ERR_OK;
    uint8_t read(uint32_t address) {
        uint8_t b = 0;
        uc_mem_read(uc, address, &b, 1);
        return b;
    }
};

// Makes one random instruction: mostly ordinary forms, every opcode byte
// possible, with prefixes and ModR/M bytes of every mode.
struct Generator {
    std::mt19937 rng;
    explicit Generator(uint32_t seed) : rng(seed) {}
    uint32_t next(uint32_t n) { return rng() % n; }

    std::vector<uint8_t> instruction() {
        std::vector<uint8_t> bytes;
        if (next(8) == 0)
            bytes.push_back(uint8_t(0x26 + 8 * next(4))); // a segment override
        if (next(10) == 0)
            bytes.push_back(next(2) ? 0xF3 : 0xF2);
        uint8_t op;
        do {
            op = uint8_t(next(256));
        } while (op == 0xF4 || op == 0xF0 || op == 0xF2 || op == 0xF3 || op == 0x26 || op == 0x2E ||
                 op == 0x36 || op == 0x3E || op == 0xF1 || op == 0x9B);
        bytes.push_back(op);
        for (int k = 0; k < 5; ++k)
            bytes.push_back(uint8_t(next(256)));
        sanitize(bytes);
        return bytes;
    }
    // Unicorn's translator aborts the process on a far CALL or JMP through
    // a register (FFh with ModR/M D8h-DFh or E8h-EFh) and on some LOCK
    // prefixes, even where it merely reads ahead: such bytes never enter
    // the code it runs (LOCK, F0h, becomes F8h, CLC).
    static void sanitize(std::vector<uint8_t> &bytes) {
        for (uint8_t &b : bytes)
            if (b == 0xF0)
                b = 0xF8;
        for (size_t k = 0; k + 1 < bytes.size(); ++k)
            if (bytes[k] == 0xFF && (bytes[k + 1] & 0xF0) >= 0xD0 &&
                (bytes[k + 1] & 0xF0) <= 0xE0 && ((bytes[k + 1] >> 3) & 7) != 4 &&
                ((bytes[k + 1] >> 3) & 7) != 2)
                bytes[k + 1] = uint8_t(bytes[k + 1] & 0x3F);
    }
};

std::string show(const Registers &r) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "AX=%04X CX=%04X DX=%04X BX=%04X SP=%04X BP=%04X SI=%04X DI=%04X ES=%04X "
                  "CS=%04X SS=%04X DS=%04X IP=%04X FL=%04X",
                  r.gp[0], r.gp[1], r.gp[2], r.gp[3], r.gp[4], r.gp[5], r.gp[6], r.gp[7], r.seg[0],
                  r.seg[1], r.seg[2], r.seg[3], r.ip, r.flags);
    return text;
}

std::string hex(const std::vector<uint8_t> &bytes) {
    std::string text;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        text += b;
    }
    return text;
}

// Unicorn takes the core's memory where the two differ (after a named
// difference), its stale translations dropped.
void copy_changed_memory(const std::vector<uint8_t> &ours, Unicorn &uni) {
    const size_t page = 4096;
    for (size_t start = 0; start < ours.size(); start += page) {
        if (std::memcmp(ours.data() + start, uni.memory.data() + start, page) == 0)
            continue;
        for (size_t a = start; a < start + page; ++a)
            if (ours[a] != uni.memory[a])
                uni.write(uint32_t(a), &ours[a], 1);
    }
}

// (The instruction just made, at [keep, keep + kept), is left as it is: it
// is the one both CPUs run now.)
void sanitize_code(FlatBus &bus, Unicorn &uni, uint32_t at, std::vector<uint8_t> &snapshot,
                   uint32_t keep, size_t kept) {
    std::vector<uint8_t> code(256);
    for (size_t k = 0; k < code.size(); ++k)
        code[k] = bus.memory[(at + k) & 0xFFFFF];
    std::vector<uint8_t> clean = code;
    Generator::sanitize(clean);
    for (size_t k = 0; k < code.size(); ++k)
        if (clean[k] != code[k]) {
            uint32_t a = (at + uint32_t(k)) & 0xFFFFF;
            if (((a - keep) & 0xFFFFF) < kept)
                continue;
            bus.memory[a] = clean[k];
            snapshot[a] = clean[k];
            uni.write(a, &clean[k], 1);
        }
}

unsigned long env_count(const char *name, unsigned long fallback) {
    const char *text = std::getenv(name);
    return text ? std::strtoul(text, nullptr, 0) : fallback;
}

struct Figures {
    unsigned long compared = 0, differences = 0, interrupts = 0;
    unsigned long retranslated = 0;  // agreed only on a fresh Unicorn
    unsigned long stopped_short = 0; // Unicorn ran nothing
};

// One stream; returns a failure's description, or empty.
std::string run_stream(uint32_t seed, unsigned long count, Figures &figures) {
    Generator gen(seed);
    RecordingBus bus;
    for (auto &b : bus.memory)
        b = uint8_t(gen.next(256));
    Generator::sanitize(bus.memory);
    for (auto &p : bus.ports)
        p = uint8_t(gen.next(256));
    Cpu cpu(bus);
    Registers &r = cpu.regs();
    for (auto &g : r.gp)
        g = uint16_t(gen.next(0x10000));
    for (auto &s : r.seg)
        s = uint16_t(gen.next(0xF000));
    r.ip = uint16_t(gen.next(0xFF00));
    r.flags = uint16_t((gen.next(0x10000) & flag::kStored & ~flag::TF) | flag::kFixedOnes);

    Unicorn uni;
    std::vector<uint8_t> their_ports = bus.ports;
    uni.ports = &their_ports;
    uni.write(0, bus.memory.data(), bus.memory.size());
    uni.set(r);

    std::vector<uint8_t> snapshot, ports_snapshot; // the memory and ports before each instruction
    for (unsigned long step = 0; step < count; ++step) {
        // The harness keeps the stream where both CPUs fetch alike: no trap
        // flag, no instruction across the segment's end, short repeats.
        r.flags &= uint16_t(~flag::TF);
        // (Unicorn fails on code that runs into the top of the first
        // megabyte, where its memory wraps to the start.)
        if (r.ip > 0xFFF0 || (uint32_t(r.seg[CS]) << 4) + r.ip > 0xFE000) {
            r.ip = uint16_t(gen.next(0xFF00));
            r.seg[CS] = uint16_t(gen.next(0xE000));
        }
        std::vector<uint8_t> bytes = gen.instruction();
        Decoded d = decode(bytes.data());
        if (d.rep)
            r.gp[CX] = uint16_t(gen.next(40));
        else if (d.op >= 0xD2 && d.op <= 0xD3 && gen.next(2))
            r.gp[CX] = uint16_t((r.gp[CX] & 0xFF00) | gen.next(40));
        // Unicorn gets the registers again before each instruction: they were
        // compared equal, and a fresh flags word keeps its lazily computed
        // flags from carrying a stale state across single steps.
        uni.set(r);
        uint32_t at = (uint32_t(r.seg[CS]) << 4) + r.ip;
        for (size_t k = 0; k < bytes.size(); ++k) {
            bus.memory[(at + k) & 0xFFFFF] = bytes[k];
            uni.write((at + k) & 0xFFFFF, &bytes[k], 1);
        }

        const Registers before = r;
        snapshot.assign(bus.memory.begin(), bus.memory.end());
        ports_snapshot = their_ports;
        bus.accessed.clear();
        uni.interrupt = -1;
        cpu.step();
        const bool repeated_string =
            d.rep && ((d.op >= 0xA4 && d.op <= 0xA7) || (d.op >= 0xAA && d.op <= 0xAF));
        // A segment's wrap-around inside one word access: the 8088 wraps
        // the offset, a later CPU does not.
        bool wrapped = false;
        for (size_t k = 1; k < bus.accessed.size(); ++k)
            wrapped = wrapped || ((bus.accessed[k - 1] - bus.accessed[k]) & 0xFFFFF) == 0xFFFF;
        const char *named = difference(d, before);
        if (wrapped)
            named = "a word at offset FFFFh wraps within its segment on the 8088";
        if (d.op == 0xCD && ((d.mod << 6) | (d.reg << 3) | d.rm) == 6)
            named = "Unicorn stops at INT 6 as if at an invalid instruction";

        // A named difference: Unicorn does not run it (an instruction it
        // finds invalid would leave an exception pending), but takes the
        // core's state.
        if (named) {
            ++figures.differences;
            copy_changed_memory(bus.memory, uni);
            their_ports = bus.ports;
            uni.set(r);
            continue;
        }
        // Where the core went, Unicorn's translator reads ahead: the code
        // there is kept clear of the pairs that abort it, in both memories.
        sanitize_code(bus, uni, (uint32_t(r.seg[CS]) << 4) + r.ip, snapshot, at, bytes.size());
        if (std::getenv("CPU8088_DIFF_DEBUG"))
            std::fprintf(stderr, "seed %u step %lu: %s %s\n", seed, step, hex(bytes).c_str(),
                         show(before).c_str());
        const uint32_t next = (uint32_t(r.seg[CS]) << 4) + r.ip;
        // The comparison of one Unicorn's run of the instruction with the
        // core's; on agreement that Unicorn has the core's state.
        auto check = [&](Unicorn &uni, std::vector<uint8_t> &their_ports,
                         Figures &figures) -> std::string {
            Registers theirs = uni.get();

            char where[120];
            std::snprintf(where, sizeof where, "seed %u step %lu at %04X:%04X: ", seed, step,
                          before.seg[CS], before.ip);
            std::string context = std::string(where) + hex(bytes) + "\n  before " + show(before) +
                                  "\n  core   " + show(r) + "\n  unicorn " + show(theirs);

            // A divide error may stop Unicorn at the division without a call of
            // its interrupt hook.
            const bool division = ((d.op == 0xF6 || d.op == 0xF7) && d.reg >= 6) || d.op == 0xD4;
            if (division && uni.interrupt < 0) {
                uint64_t pc = 0;
                uc_reg_read(uni.uc, UC_X86_REG_EIP, &pc);
                if (uint16_t(pc) == before.ip)
                    uni.interrupt = 0;
            }
            if (uni.error != UC_ERR_OK)
                return context + "\n  Unicorn: " + uc_strerror(uni.error);
            if (uni.interrupt >= 0) {
                ++figures.interrupts;
                // Stopped in its interrupt hook, Unicorn's program counter is
                // the plain offset of the return address.
                uint64_t pc = 0;
                uc_reg_read(uni.uc, UC_X86_REG_EIP, &pc);
                theirs.ip = uint16_t(pc);
                // Unicorn hands interrupts to its host: the core must have taken
                // the same one, its vector in CS:IP, the flags image and the
                // return address on the stack.
                uint32_t vector = uint32_t(uni.interrupt) * 4;
                uint16_t ip = uint16_t(bus.memory[vector] | (bus.memory[vector + 1] << 8));
                uint16_t cs = uint16_t(bus.memory[vector + 2] | (bus.memory[vector + 3] << 8));
                if (uni.interrupt == 6)
                    return context + "\n  Unicorn found an invalid instruction";
                uint32_t stack = (uint32_t(r.seg[SS]) << 4);
                auto word_at = [&](uint16_t off) {
                    return uint16_t(bus.memory[(stack + off) & 0xFFFFF] |
                                    (bus.memory[(stack + uint16_t(off + 1)) & 0xFFFFF] << 8));
                };
                uint16_t pushed_ip = word_at(r.gp[SP]);
                uint16_t pushed_flags = word_at(uint16_t(r.gp[SP] + 4));
                uint16_t mask = defined_flags(d, before);
                // INT, INT3, INTO return after themselves; so does a divide
                // error on the 8088, where a later CPU returns to the division
                // (Unicorn may report it as a double fault, INT 8).
                const bool software = d.op == 0xCC || d.op == 0xCD || d.op == 0xCE;
                if (division) {
                    if ((r.ip != ip || r.seg[CS] != cs)) {
                        uint16_t ip0 = uint16_t(bus.memory[0] | (bus.memory[1] << 8));
                        uint16_t cs0 = uint16_t(bus.memory[2] | (bus.memory[3] << 8));
                        if (r.ip != ip0 || r.seg[CS] != cs0)
                            return context + "\n  the core did not take the divide error";
                    }
                    if (pushed_ip == before.ip)
                        return context + "\n  a divide error pushed the instruction's own address";
                } else if ((r.ip != ip || r.seg[CS] != cs)) {
                    return context + "\n  the core did not take INT " +
                           std::to_string(uni.interrupt);
                } else if (software && pushed_ip != theirs.ip) {
                    return context + "\n  pushed IP differs";
                }
                if (((pushed_flags ^ theirs.flags) & mask))
                    return context + "\n  pushed flags differ";
                for (int k = 0; k < 8; ++k)
                    if (k != SP && r.gp[k] != theirs.gp[k] && software)
                        return context + "\n  registers differ at the interrupt";
                ++figures.compared;
                // Unicorn takes the core's state: the pushed words and CS:IP.
                copy_changed_memory(bus.memory, uni);
                uni.set(r);
                return std::string();
            }
            ++figures.compared;
            uint16_t mask = defined_flags(d, before);
            for (int k = 0; k < 8; ++k)
                if (r.gp[k] != theirs.gp[k])
                    return context + "\n  register " + std::to_string(k) + " differs";
            for (int k = 0; k < 4; ++k)
                if (r.seg[k] != theirs.seg[k])
                    return context + "\n  segment register " + std::to_string(k) + " differs";
            if (r.ip != theirs.ip)
                return context + "\n  IP differs";
            if ((r.flags ^ theirs.flags) & mask) {
                char m[60];
                std::snprintf(m, sizeof m, "\n  flags differ (defined %04X)", mask);
                return context + m;
            }
            // Undefined flags: Unicorn takes the core's, so that they cannot
            // spread into later comparisons.
            if ((r.flags ^ theirs.flags) & flag::kStored)
                uni.set(r);
            // The whole megabyte: Unicorn's memory is a buffer of the test's.
            if (bus.memory != uni.memory) {
                size_t a = 0;
                while (bus.memory[a] == uni.memory[a])
                    ++a;
                char m[80];
                std::snprintf(m, sizeof m, "\n  memory %05zX: core %02X, unicorn %02X", a,
                              bus.memory[a], uni.memory[a]);
                return context + m;
            }
            if (bus.ports != their_ports)
                return context + "\n  port writes differ";

            return std::string();
        };
        uni.step(before, repeated_string, next);
        if (uni.stopped_short) {
            ++figures.stopped_short;
            copy_changed_memory(bus.memory, uni);
            their_ports = bus.ports;
            uni.set(r);
            continue;
        }
        std::string failure = check(uni, their_ports, figures);
        if (!failure.empty()) {
            // Unicorn may have run a stale translation of code written since
            // it last ran there: a fresh Unicorn from the state before the
            // instruction decides.
            Unicorn fresh;
            std::copy(snapshot.begin(), snapshot.end(), fresh.memory.begin());
            std::vector<uint8_t> fresh_ports = ports_snapshot;
            fresh.ports = &fresh_ports;
            fresh.set(before);
            fresh.step(before, repeated_string, next);
            Figures unused;
            std::string again = check(fresh, fresh_ports, unused);
            if (!again.empty())
                return failure + "\n  and on a fresh Unicorn:\n" + again;
            ++figures.retranslated;
            uc_ctl(uni.uc, UC_CTL_WRITE(UC_CTL_TB_FLUSH, 0));
            copy_changed_memory(bus.memory, uni);
            their_ports = bus.ports;
            uni.set(r);
        }
    }
    return "";
}

TEST(Cpu8088Differential, RandomStreamsAgreeWithUnicorn) {
    const unsigned long total = env_count("CPU8088_DIFF_INSTRUCTIONS", 4000);
    const uint32_t first_seed = uint32_t(env_count("CPU8088_DIFF_SEED", 1));
    // Streams of a thousand instructions: a fresh machine often, so that
    // the stream does not settle in one corner.
    const unsigned long per_stream = 1000;
    Figures figures;
    for (unsigned long done = 0, seed = first_seed; done < total; done += per_stream, ++seed) {
        std::string failure =
            run_stream(uint32_t(seed), std::min(per_stream, total - done), figures);
        ASSERT_EQ(failure, "") << "(rerun with CPU8088_DIFF_SEED=" << seed << ")";
    }
    std::printf("compared %lu instructions, %lu interrupts among them; %lu named differences "
                "taken from the core; %lu agreed only on a fresh Unicorn; %lu where Unicorn ran "
                "nothing\n",
                figures.compared, figures.interrupts, figures.differences, figures.retranslated,
                figures.stopped_short);
    // The stream must mostly compare, not skip.
    EXPECT_GT(figures.compared, total * 3 / 4);
}

} // namespace
