// A frame through the card's composite stage and the monitor's decoder.
//
// Everything from the dot colours to the decoded RGB is linear, and its only
// time dependence is the carrier's, which repeats every 4 dots. So the
// decoded colour of a dot is a sum of contributions, one from each dot near
// it, each depending only on that dot's colour, its distance and the
// carrier phase. The contributions are found once per burst by decoding
// single dots with the sample-level decoder, and a frame is then a table
// look-up and a sum per dot: the same result, a fraction of the work.
#include "sim/monitor/composite/cga_composite.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sim/monitor/composite/cga_signal.h"
#include "sim/monitor/composite/ntsc_decoder.h"

namespace sim::composite {

namespace {

constexpr int kReach = NtscLineDecoder::kReachDots;
constexpr int kTaps = 2 * kReach + 1;

// contribution[phase of the decoded dot][offset to the contributing dot +
// kReach][its colour][R, G, B, unused]: four floats, one vector register.
struct DotKernel {
    float contribution[kDotsPerCycle][kTaps][16][4];
};

void build_kernel(const CgaSignalTable &table, const BurstLock &lock,
                  const CompositeSettings &settings, DotKernel &kernel) {
    // One lit dot at each carrier phase, far enough from the line's ends.
    constexpr int kLine = 4 * kDotsPerCycle + 2 * kReach;
    constexpr int kFirstLit = 2 * kDotsPerCycle;
    static_assert(kFirstLit >= kReach && kFirstLit + kDotsPerCycle + kReach <= kLine);
    NtscLineDecoder decoder(kLine);
    uint8_t dots[kLine];
    float rgb[kLine * 3];
    for (int colour = 0; colour < 16; ++colour)
        for (int lit = kFirstLit; lit < kFirstLit + kDotsPerCycle; ++lit) {
            // The blank level is 0, so a black line with one dot of colour
            // gives that dot's contribution alone: colour 0 is blank.
            std::fill(dots, dots + kLine, 0);
            dots[lit] = static_cast<uint8_t>(colour);
            cga_row_signal(table, dots, kLine, decoder.line());
            decoder.decode(lock, settings, rgb);
            for (int offset = -kReach; offset <= kReach; ++offset) {
                int decoded = lit - offset;
                float *to = kernel.contribution[decoded % kDotsPerCycle][offset + kReach][colour];
                for (int k = 0; k < 3; ++k)
                    to[k] = rgb[3 * decoded + k];
                to[3] = 0.0f;
            }
        }
}

// The tube's limits, nothing below black or above full drive. Clamped as
// integers, which compiles to conditional moves rather than branches that a
// busy picture keeps mispredicting. (The sums stay within a few times full
// white, far inside int's range.)
void to_bytes(const float *v, uint8_t *rgb) {
    for (int k = 0; k < 3; ++k) {
        int level = static_cast<int>(v[k] * 255.0f + 0.5f);
        level = level < 0 ? 0 : level;
        level = level > 255 ? 255 : level;
        rgb[k] = static_cast<uint8_t>(level);
    }
}

void decode_row(const DotKernel &kernel, const uint8_t *dots, int width, float brightness,
                uint8_t *rgb) {
    for (int x = 0; x < width; ++x) {
        const auto &taps = kernel.contribution[x % kDotsPerCycle];
        float sum[4] = {brightness, brightness, brightness, 0.0f};
        if (x >= kReach && x + kReach < width) {
            // Four running sums, so the additions need not wait on each other.
            const uint8_t *near = dots + x - kReach;
            float part[4][4] = {};
#pragma GCC unroll 13
            for (int t = 0; t < kTaps; ++t) {
                const float *c = taps[t][near[t] & 15];
                for (int k = 0; k < 4; ++k)
                    part[t % 4][k] += c[k];
            }
            for (int k = 0; k < 4; ++k)
                sum[k] += (part[0][k] + part[1][k]) + (part[2][k] + part[3][k]);
        } else {
            // Near the ends of the row the dots beyond it are blanking.
            for (int n = std::max(0, x - kReach); n <= std::min(width - 1, x + kReach); ++n) {
                const float *c = taps[n - x + kReach][dots[n] & 15];
                for (int k = 0; k < 4; ++k)
                    sum[k] += c[k];
            }
        }
        to_bytes(sum, rgb + 3 * x);
    }
}

} // namespace

void decode_composite(const CgaDotFrame &frame, const CompositeSettings &settings, Picture &out) {
    out.width = frame.width > 0 && frame.height > 0 ? frame.width : 0;
    out.height = out.width > 0 ? frame.height : 0;
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    if (out.width == 0 || !frame.dots)
        return;

    const CgaSignalTable table = make_cga_signal_table(settings.style);
    float porch[kBurstSamples];
    float brightness = static_cast<float>(settings.brightness);

    // A line lasts 912 dots, 228 whole carrier cycles, so the burst comes at
    // the same phase on every line (the CGA has no NTSC half-cycle offset).
    // It changes only with the border colour in 80-column timing; one
    // kernel is kept for each border colour met.
    std::vector<DotKernel> kernels(16);
    bool built[16] = {};
    const bool border_matters = frame.signal.high_res_clock;
    const size_t row_bytes = static_cast<size_t>(frame.width) * 3;
    for (int row = 0; row < frame.height; ++row) {
        const uint8_t *dots = frame.dots + static_cast<size_t>(row) * frame.width;
        uint8_t *rgb = out.rgb.data() + row * row_bytes;
        // A row of the same dots as the one above (the border, a picture's
        // repeated lines) has the same burst and decodes the same.
        if (row > 0 && std::memcmp(dots, dots - frame.width, frame.width) == 0) {
            std::memcpy(rgb, rgb - row_bytes, row_bytes);
            continue;
        }
        int border = border_matters ? dots[0] & 15 : 0;
        if (!built[border]) {
            cga_back_porch(table, frame.signal, static_cast<uint8_t>(border), porch);
            build_kernel(table, lock_to_burst(porch, settings), settings, kernels[border]);
            built[border] = true;
        }
        decode_row(kernels[border], dots, frame.width, brightness, rgb);
    }
}

} // namespace sim::composite
