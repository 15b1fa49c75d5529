// What the simulated PC costs: one frame of each monitor kind (the scan to an
// indexed frame and the palette to RGB, or the CGA's composite decoder)
// against filling the same RGB picture,
// a memory byte written through the machine against a plain array store, and
// the host program's scripted tour of every test screen.
//
//   sim_bench --benchmark_format=json
// gives frame/KIND and fill/KIND with the same KIND, bus_write and
// plain_store, so the ratios can be read off one run; frame/composite* are
// the same scans as frame/cga320 and frame/cga640 on the composite monitor.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "sim/bios/mode_tables.h"
#include "sim/cga/scan.h"
#include "sim/ega_vga/scan.h"
#include "sim/machine.h"
#include "sim/mda/scan.h"
#include "sim/monitor/colour_monitor.h"
#include "sim/monitor/monitor.h"

extern char **environ;

namespace {

template <typename Bytes> void random_fill(Bytes &bytes, unsigned seed) {
    std::mt19937 random(seed);
    for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(random());
}

// The mode as the BIOS sets it, video memory random; `burst_on` clears bit 2
// of 3D8h, so that a composite monitor decodes colour.
sim::CgaState cga_in_mode(int mode, bool burst_on = false) {
    sim::CgaState cga;
    static_cast<sim::CgaRegisters &>(cga) = sim::cga_registers_for_mode(mode);
    if (burst_on)
        cga.mode_control &= uint8_t(~sim::cga_mode::kBurstOff);
    random_fill(cga.planes[0], 1);
    return cga;
}

sim::MdaState mda_in_mode_7() {
    sim::MdaState mda;
    static_cast<sim::MdaRegisters &>(mda) = sim::mda_registers_for_mode_7();
    random_fill(mda.memory, 2);
    return mda;
}

// The card as its BIOS left it in `mode`, the planes random (in text, the
// codes and attributes; plane 2 keeps the font).
sim::EgaVgaState ega_vga_in_mode(const char *preset, int mode) {
    sim::MachineOptions options;
    options.preset = preset;
    options.start_mode = mode;
    sim::Machine machine(options);
    sim::EgaVgaState state = *machine.ega_vga();
    bool text = mode <= 3;
    for (int p = 0; p < (text ? 2 : sim::kEgaVgaPlanes); ++p)
        random_fill(state.planes[p], unsigned(3 + p));
    return state;
}

// One frame as the window draws it: scan, then the monitor (the palette, or
// the composite decoder with its line doubling), into buffers kept from the
// frame before.
template <typename Scan, typename Show> void frame(benchmark::State &state, Scan scan, Show show) {
    sim::IndexedFrame indexed;
    sim::Picture picture;
    uint64_t number = 0;
    for (auto _ : state) {
        scan(number++, indexed);
        show(indexed, picture);
        benchmark::DoNotOptimize(picture.rgb.data());
        benchmark::ClobberMemory();
    }
}
template <typename Scan> void frame(benchmark::State &state, Scan scan) {
    frame(state, scan,
          [](const sim::IndexedFrame &in, sim::Picture &out) { sim::to_picture(in, out); });
}
template <typename Scan> void composite_frame(benchmark::State &state, Scan scan) {
    const sim::composite::CompositeSettings settings;
    frame(state, scan, [&](const sim::IndexedFrame &in, sim::Picture &out) {
        sim::to_composite_picture(in, settings, out);
    });
}

// The cheapest way to give every pixel of the same picture a colour.
void fill(benchmark::State &state, int width, int height) {
    sim::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(width) * height * 3);
    uint8_t level = 0;
    for (auto _ : state) {
        sim::Rgb c{level, uint8_t(level + 1), uint8_t(level + 2)};
        uint8_t *rgb = picture.rgb.data();
        for (size_t i = 0; i < picture.rgb.size(); i += 3) {
            rgb[i] = c.r;
            rgb[i + 1] = c.g;
            rgb[i + 2] = c.b;
        }
        ++level;
        benchmark::DoNotOptimize(picture.rgb.data());
        benchmark::ClobberMemory();
    }
}

void frame_cga320(benchmark::State &state) {
    const sim::CgaState cga = cga_in_mode(4);
    frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_cga(cga, n, out); });
}
void frame_cga640(benchmark::State &state) {
    const sim::CgaState cga = cga_in_mode(6, true);
    frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_cga(cga, n, out); });
}
void frame_composite320(benchmark::State &state) {
    const sim::CgaState cga = cga_in_mode(4);
    composite_frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_cga(cga, n, out); });
}
void frame_composite640(benchmark::State &state) {
    const sim::CgaState cga = cga_in_mode(6, true);
    composite_frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_cga(cga, n, out); });
}
void frame_composite_text80(benchmark::State &state) {
    const sim::CgaState cga = cga_in_mode(3);
    composite_frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_cga(cga, n, out); });
}
void frame_cga_text80(benchmark::State &state) {
    const sim::CgaState cga = cga_in_mode(3);
    frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_cga(cga, n, out); });
}
void frame_mda(benchmark::State &state) {
    const sim::MdaState mda = mda_in_mode_7();
    frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_mda(mda, n, out); });
}
void frame_vga13h(benchmark::State &state) {
    static const sim::EgaVgaState vga = ega_vga_in_mode("vga", 0x13);
    frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_ega_vga(vga, n, out); });
}
void frame_vga_text80(benchmark::State &state) {
    static const sim::EgaVgaState vga = ega_vga_in_mode("vga", 3);
    frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_ega_vga(vga, n, out); });
}
void frame_ega_text80(benchmark::State &state) {
    static const sim::EgaVgaState ega = ega_vga_in_mode("ega", 3);
    frame(state, [&](uint64_t n, sim::IndexedFrame &out) { sim::scan_ega_vga(ega, n, out); });
}

void fill_colour(benchmark::State &state) {
    fill(state, sim::kColourWidth, sim::kColourHeight);
}
void fill_mda(benchmark::State &state) {
    fill(state, sim::kMdaWidth, sim::kMdaHeight);
}

// A program's store to video memory, through the bus and the log check.
void bus_write(benchmark::State &state) {
    sim::MachineOptions options;
    sim::Machine machine(options);
    uint32_t i = 0;
    for (auto _ : state) {
        machine.write_memory(0xB8000 + (i & 0x3FFF), uint8_t(i));
        ++i;
        benchmark::ClobberMemory();
    }
}

void plain_store(benchmark::State &state) {
    static std::array<uint8_t, 0x4000> memory;
    uint32_t i = 0;
    for (auto _ : state) {
        memory[i & 0x3FFF] = uint8_t(i);
        ++i;
        benchmark::ClobberMemory();
    }
}

// The tour the DOSBox comparison takes too: both help pages, every test
// screen from the menu in turn, and the exit.
constexpr const char *kTourKeys = "Enter Space Space Down Enter Esc Down Enter Esc Down Enter Esc "
                                  "Down Enter Esc Down Enter Esc Down Enter Esc Down Enter Esc "
                                  "Down Enter Esc Down Enter";

void tour(benchmark::State &state) {
    char *argv[] = {const_cast<char *>(TAVIR_EXE), const_cast<char *>("--keys"),
                    const_cast<char *>(kTourKeys), nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, TAVIR_EXE, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start tavir");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the tour did not end with status 0");
            return;
        }
    }
}

} // namespace

BENCHMARK(frame_cga320)->Name("frame/cga320");
BENCHMARK(fill_colour)->Name("fill/cga320");
BENCHMARK(frame_cga640)->Name("frame/cga640");
BENCHMARK(frame_composite320)->Name("frame/composite")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_composite640)->Name("frame/composite640")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_composite_text80)->Name("frame/composite_text80")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_cga_text80)->Name("frame/cga_text80");
BENCHMARK(fill_colour)->Name("fill/cga_text80");
BENCHMARK(frame_mda)->Name("frame/mda");
BENCHMARK(fill_mda)->Name("fill/mda");
BENCHMARK(frame_vga13h)->Name("frame/vga13h");
BENCHMARK(fill_colour)->Name("fill/vga13h");
BENCHMARK(frame_vga_text80)->Name("frame/vga_text80");
BENCHMARK(frame_ega_text80)->Name("frame/ega_text80");
BENCHMARK(bus_write)->Name("bus_write");
BENCHMARK(plain_store)->Name("plain_store");
BENCHMARK(tour)->Name("tour")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
