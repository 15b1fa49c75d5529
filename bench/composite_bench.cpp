// The cost of one CGA frame on each colour monitor: the composite decoder
// against the RGBI monitor's 16-entry palette, on the same indexed frame
// (640x200 active dots inside the colour monitor's border, one byte a dot).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sim/monitor/composite/cga_composite.h"
#include "sim/monitor/monitor.h"
#include "sim/monitor/palettes.h"

namespace {

constexpr int kWidth = sim::kColourActiveDots + 2 * sim::kColourBorderDots;
constexpr int kHeight = sim::kColourActiveLines + 2 * sim::kColourBorderLines;

// A busy frame: every dot pattern and colour the decoder meets, so no
// branch sees one case only.
std::vector<uint8_t> busy_frame() {
    std::vector<uint8_t> dots(static_cast<size_t>(kWidth) * kHeight);
    uint32_t seed = 12345;
    for (size_t i = 0; i < dots.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        dots[i] = static_cast<uint8_t>((seed >> 16) & 15);
    }
    return dots;
}

void composite_frame(benchmark::State &state) {
    std::vector<uint8_t> dots = busy_frame();
    sim::composite::CgaDotFrame frame{kWidth, kHeight, dots.data(), 0x1A};
    sim::composite::CompositeSettings settings;
    sim::Picture out;
    for (auto _ : state) {
        sim::composite::decode_composite(frame, settings, out);
        benchmark::DoNotOptimize(out.rgb.data());
    }
}

void rgbi_palette_frame(benchmark::State &state) {
    std::vector<uint8_t> dots = busy_frame();
    sim::Rgb palette[16];
    for (int c = 0; c < 16; ++c)
        palette[c] = sim::rgbi_colour(c);
    sim::Picture out;
    for (auto _ : state) {
        out.width = kWidth;
        out.height = kHeight;
        out.rgb.assign(dots.size() * 3, 0);
        for (size_t i = 0; i < dots.size(); ++i) {
            const sim::Rgb &c = palette[dots[i] & 15];
            out.rgb[3 * i] = c.r;
            out.rgb[3 * i + 1] = c.g;
            out.rgb[3 * i + 2] = c.b;
        }
        benchmark::DoNotOptimize(out.rgb.data());
    }
}

} // namespace

BENCHMARK(composite_frame)->Name("frame/composite")->Unit(benchmark::kMillisecond);
BENCHMARK(rgbi_palette_frame)->Name("frame/rgbi_palette")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
