// What a recording (--record) costs a run: one frame of machine time with the
// recorder watching, on a screen whose text blinks, so that a picture is
// rendered and compared every frame and a changed one encoded every 8th.
//
//   record_bench --benchmark_format=json
// gives record/KIND (a frame recorded) beside idle/KIND (the same frame
// with no recorder), on the RGBI monitor with 40-column text (mode 1) and on
// the composite monitor (its pictures of more than 256 colours).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "host/recorder.h"
#include "sim/machine.h"

namespace {

// Mode 1 with random text and attributes: half of them blink.
std::unique_ptr<sim::Machine> blinking_text_machine() {
    sim::MachineOptions options;
    options.preset = "cga";
    options.start_mode = 1;
    auto machine = std::make_unique<sim::Machine>(options);
    std::mt19937 random(1);
    for (uint32_t k = 0; k < 40 * 25 * 2; ++k)
        machine->write_memory(0xB8000 + k, static_cast<uint8_t>(random()));
    return machine;
}

void record_frames(benchmark::State &state, sim::CgaMonitor monitor, bool recording) {
    std::unique_ptr<sim::Machine> machine = blinking_text_machine();
    sim::MonitorOptions monitors;
    monitors.cga = monitor;
    size_t bytes = 0;
    frontend::ScreenRecorder recorder(
        *machine, monitors, frontend::PictureShape::Dots,
        [&bytes](const std::string &piece) { bytes += piece.size(); });
    int observer = recording ? machine->add_frame_observer([&] { recorder.capture(); }) : 0;
    for (auto _ : state)
        machine->advance_frames(1);
    if (recording)
        machine->remove_frame_observer(observer);
    recorder.finish();
    state.counters["gif_bytes_per_frame"] =
        benchmark::Counter(double(bytes) / double(state.iterations()));
}

void record_rgbi(benchmark::State &state) {
    record_frames(state, sim::CgaMonitor::Rgbi, true);
}
void idle_rgbi(benchmark::State &state) {
    record_frames(state, sim::CgaMonitor::Rgbi, false);
}
void record_composite(benchmark::State &state) {
    record_frames(state, sim::CgaMonitor::Composite, true);
}

} // namespace

BENCHMARK(record_rgbi)->Name("record/rgbi_text40")->Unit(benchmark::kMicrosecond);
BENCHMARK(idle_rgbi)->Name("idle/rgbi_text40")->Unit(benchmark::kMicrosecond);
BENCHMARK(record_composite)->Name("record/composite_text40")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
