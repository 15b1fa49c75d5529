// libFuzzer target: a whole run of tavir from one byte string, checked from
// outside as the soak checks its runs. The string is
//   8 bytes of machine set-up (see machine_setup), then the command line:
//   words separated by 00h up to the first FFh, then the console bytes.
#include "host/runner.h"
#include "sim/machine.h"
#include "soak/checked_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t header_size = 8;
constexpr size_t max_keys = 4000;

soak::RunSetup machine_setup(const uint8_t *h) {
    static const std::vector<std::string> presets = sim::Machine::preset_names();
    static const int modes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 0x0D, 0x0E, 0x0F, 0x10, 0x12, 0x13};
    soak::RunSetup setup;
    setup.machine.preset = presets[h[0] % presets.size()];
    setup.machine.start_mode = modes[h[1] % (sizeof modes / sizeof modes[0])];
    setup.report = soak::StartReport(h[2] % 3);
    setup.machine.plane_probe = sim::PlaneProbeAnswer(h[3] & 3);
    setup.machine.plane_status_value = (h[3] & 4) ? h[4] : -1;
    setup.machine.multiplex_answers = (h[3] & 8) != 0;
    setup.machine.multiplex_cx = uint16_t(h[5] | (h[6] << 8));
    setup.refused_heap_requests = (h[7] & 3) == 3 ? -1 : (h[7] & 3);
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < header_size)
        return 0;
    soak::RunSetup setup = machine_setup(data);
    if (!soak::machine_can_start(setup.machine) ||
        !frontend::impossible_machine(setup.machine).empty())
        return -1; // not a machine the runner builds: keep it out of the corpus
    size_t k = header_size;
    if (k < size && data[k] != 0xFF) {
        std::string word;
        for (; k < size && data[k] != 0xFF; ++k) {
            if (data[k] == 0x00) {
                setup.words.push_back(word);
                word.clear();
            } else {
                word += char(data[k]);
            }
        }
        setup.words.push_back(word);
    }
    if (k < size)
        ++k; // the FFh
    setup.keys.assign(data + k, data + std::min(size, k + max_keys));
    // Most inputs should reach the exit checks: ESC leaves every screen.
    if (data[7] & 4)
        setup.keys.insert(setup.keys.end(), 64, 0x1B);

    soak::RunResult result = soak::checked_run(setup);
    if (!result.faults.empty()) {
        std::fprintf(stderr, "whole run: %s\n", soak::describe(setup).c_str());
        for (const std::string &fault : result.faults)
            std::fprintf(stderr, "  %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
