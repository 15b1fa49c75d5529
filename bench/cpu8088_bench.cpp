// The DOS build on the simulated PC's own 8088: how long each screen of the
// tour takes to draw on a 4.77 MHz PC (from the core's clocks, between the
// key that asks for the screen and the next key wait), and how fast the core
// runs on the host, in 8088 instructions a second.
//
//   build/bench/cpu8088_bench                 (TAVIR.EXE of the same build)
//   build/bench/cpu8088_bench --benchmark_filter=tour/cga
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sim/cpu8088/dos_program.h"
#include "sim/machine.h"

namespace {

std::vector<uint8_t> executable() {
    std::ifstream in(DOS_TAVIR, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Help (two pages), each mode test with a bit flipped, 160x100, Exit: the
// same tour as the test suite's.
std::vector<std::string> tour_words() {
    std::string keys = "Enter Space Space";
    const char *flips[] = {"5 3 c", "4 b", "0 e 5", "5 h", "2 f", "2 d e", "4 a", "5 g 0"};
    for (const char *flip : flips)
        keys += std::string(" Down Enter ") + flip + " Esc";
    keys += " Down Enter";
    std::istringstream in(keys);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<uint8_t> key_bytes(const std::string &word) {
    if (word.size() == 1)
        return {uint8_t(word[0])};
    if (word == "Space")
        return {' '};
    return sim::named_key_bytes(word);
}

struct TourRun {
    std::vector<std::pair<std::string, uint64_t>>
        screens; // the key, the clocks until the next wait
    uint64_t instructions = 0, clocks = 0;
};

TourRun run_tour(const std::string &preset, const std::vector<uint8_t> &file) {
    sim::MachineOptions options;
    options.preset = preset;
    sim::Machine machine(options);
    machine.set_logging(false);
    sim::cpu8088::DosProgram program(machine, file, {});
    TourRun run;
    uint64_t pressed_at = 0;
    std::string pressed = "start";
    auto wait = [&] { run.screens.push_back({pressed, program.cpu().clocks() - pressed_at}); };
    // At each key wait, the screen's time, then the tour's next key.
    const std::vector<std::string> words = tour_words();
    size_t next = 0;
    machine.keyboard().wait_hook = [&] {
        if (next == words.size())
            return;
        wait();
        pressed = words[next];
        pressed_at = program.cpu().clocks();
        machine.keyboard().push_bytes(key_bytes(words[next++]));
    };
    try {
        program.run();
    } catch (const sim::ProgramExit &) {
    } catch (const sim::KeysExhausted &) {
    }
    run.instructions = program.cpu().instructions();
    run.clocks = program.cpu().clocks();
    return run;
}

void print_screens(const std::string &preset, const TourRun &run) {
    std::fprintf(stderr, "TAVIR.EXE tour on %s at 4.77 MHz (from the 8088's clocks):\n",
                 preset.c_str());
    for (const auto &[key, clocks] : run.screens)
        std::fprintf(stderr, "  after %-6s %9.3f s  (%llu clocks)\n", key.c_str(),
                     double(clocks) / double(sim::cpu8088::kClockHz),
                     static_cast<unsigned long long>(clocks));
    std::fprintf(stderr, "  whole run %9.3f s, %llu instructions\n",
                 double(run.clocks) / double(sim::cpu8088::kClockHz),
                 static_cast<unsigned long long>(run.instructions));
}

void tour(benchmark::State &state, const char *preset) {
    const std::vector<uint8_t> file = executable();
    if (file.empty()) {
        state.SkipWithError("no TAVIR.EXE in this build");
        return;
    }
    uint64_t instructions = 0;
    TourRun last;
    for (auto _ : state) {
        last = run_tour(preset, file);
        instructions += last.instructions;
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
    state.counters["xt_seconds"] = double(last.clocks) / double(sim::cpu8088::kClockHz);
    static bool printed[8] = {};
    size_t slot = std::string(preset) == "cga" ? 0 : std::string(preset) == "ega" ? 1 : 2;
    if (!printed[slot]) {
        printed[slot] = true;
        print_screens(preset, last);
    }
}

// The core alone on plain memory: a loop of register and memory arithmetic,
// a store, a load and a conditional jump, as the programs' translated code
// runs between its calls.
void core_loop(benchmark::State &state) {
    sim::cpu8088::FlatBus bus;
    sim::cpu8088::Cpu cpu(bus);
    for (unsigned page = 0; page < 256; ++page)
        cpu.map_fast_page(page, bus.memory.data() + page * 4096);
    const uint8_t loop[] = {
        0x01, 0xD8,       // add ax, bx
        0x31, 0xC2,       // xor dx, ax
        0x46,             // inc si
        0x89, 0x04,       // mov [si], ax
        0x8B, 0x5C, 0x02, // mov bx, [si+2]
        0xD1, 0xE0,       // shl ax, 1
        0x3B, 0xC2,       // cmp ax, dx
        0x75, 0x00,       // jne +0 (to the next instruction, either way)
        0xEB, 0xEE,       // jmp to the start
    };
    bus.load(0x10000, loop, sizeof loop);
    cpu.regs().seg[sim::cpu8088::CS] = 0x1000;
    cpu.regs().seg[sim::cpu8088::DS] = 0x2000;
    for (auto _ : state)
        for (int k = 0; k < 100000; ++k)
            cpu.step();
    state.counters["instructions/s"] =
        benchmark::Counter(double(cpu.instructions()), benchmark::Counter::kIsRate);
}
BENCHMARK(core_loop)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(tour, cga, "cga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tour, ega, "ega")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tour, vga, "vga")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
