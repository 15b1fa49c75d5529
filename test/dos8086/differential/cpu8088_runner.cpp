// The differential test's 8086 side on our own 8088 core (sim/cpu8088): on
// standard input, one record a run (the 64 KB segment at 0000h, the nine
// words AX BX CX DX SI DI BP SP FLAGS, then the start IP, the stop IP and the
// step limit, each a little-endian word or, for the limit, a 32-bit word);
// on standard output, for each, a byte 1 when IP reached the stop (0 when the
// limit ran out, a HLT stopped it or it left the segment's code), the nine
// words and the segment. CS = DS = ES = SS = 0.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sim/cpu8088/cpu.h"

namespace {

using sim::cpu8088::Cpu;
using sim::cpu8088::FlatBus;

constexpr size_t kSegment = 0x10000;
// The record's order of the registers, and the core's numbers for them.
constexpr sim::cpu8088::Reg16 kOrder[] = {sim::cpu8088::AX, sim::cpu8088::BX, sim::cpu8088::CX, sim::cpu8088::DX,
                                          sim::cpu8088::SI, sim::cpu8088::DI, sim::cpu8088::BP, sim::cpu8088::SP};

bool read_exact(void *data, size_t size) {
    return std::fread(data, 1, size, stdin) == size;
}

uint16_t word_at(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void put_word(std::vector<uint8_t> &out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace

int main() {
    std::vector<uint8_t> header(9 * 2 + 2 + 2 + 4);
    FlatBus bus;
    while (read_exact(bus.memory.data(), kSegment)) {
        if (!read_exact(header.data(), header.size()))
            return 2;
        Cpu cpu(bus);
        auto &r = cpu.regs();
        for (size_t k = 0; k < 8; ++k)
            r.gp[kOrder[k]] = word_at(&header[2 * k]);
        r.flags = static_cast<uint16_t>(word_at(&header[16]) | sim::cpu8088::flag::kFixedOnes);
        r.seg[sim::cpu8088::CS] = r.seg[sim::cpu8088::DS] = r.seg[sim::cpu8088::ES] = r.seg[sim::cpu8088::SS] = 0;
        r.ip = word_at(&header[18]);
        const uint16_t stop = word_at(&header[20]);
        uint32_t limit = word_at(&header[22]) | static_cast<uint32_t>(word_at(&header[24])) << 16;
        bool reached = false;
        while (limit-- > 0 && !cpu.halted()) {
            if (r.ip == stop) {
                reached = true;
                break;
            }
            cpu.step();
        }
        std::vector<uint8_t> out;
        out.push_back(reached ? 1 : 0);
        for (auto reg : kOrder)
            put_word(out, r.gp[reg]);
        put_word(out, r.flags);
        out.insert(out.end(), bus.memory.begin(), bus.memory.begin() + kSegment);
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
            return 3;
        std::fflush(stdout);
    }
    return 0;
}
