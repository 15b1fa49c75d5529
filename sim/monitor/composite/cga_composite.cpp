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
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "sim/monitor/composite/cga_signal.h"
#include "sim/monitor/composite/ntsc_decoder.h"

namespace sim::composite {

namespace {

constexpr int kReach = NtscLineDecoder::kReachDots;
constexpr int kTaps = 2 * kReach + 1;

// Four floats, one vector register: R, G, B and an unused lane. Lanes are
// added one by one, exactly as four scalar sums.
typedef float Lanes __attribute__((vector_size(16)));

Lanes load(const float *four) {
    Lanes v;
    std::memcpy(&v, four, sizeof v);
    return v;
}

// contribution[phase of the decoded dot][offset to the contributing dot +
// kReach][its colour][R, G, B, unused].
//
// A dot's sum runs in four partial sums, tap t going to sum t % 4, so that
// the additions need not wait on each other. The first two terms of each
// partial sum (taps k and k + 4) are also kept added, for every pair of
// colours: pair[phase][k][colour at k * 16 + colour at k + 4]. That is the
// same addition the sum would do, so it gives the same floats, with nine
// look-ups a dot instead of thirteen.
struct DotKernel {
    float contribution[kDotsPerCycle][kTaps][16][4];
    float pair[kDotsPerCycle][4][256][4];
};

void build_pairs(DotKernel &kernel) {
    for (int phase = 0; phase < kDotsPerCycle; ++phase)
        for (int k = 0; k < 4; ++k)
            for (int first = 0; first < 16; ++first)
                for (int second = 0; second < 16; ++second) {
                    Lanes sum = load(kernel.contribution[phase][k][first]) +
                                load(kernel.contribution[phase][k + 4][second]);
                    std::memcpy(kernel.pair[phase][k][first * 16 + second], &sum, sizeof sum);
                }
}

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
    build_pairs(kernel);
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

// A dot whose neighbours on both sides lie inside the row.
Lanes interior_dot(const DotKernel &kernel, const uint8_t *dots, int x, Lanes brightness) {
    const int phase = x % kDotsPerCycle;
    const auto &taps = kernel.contribution[phase];
    const auto &pairs = kernel.pair[phase];
    const uint8_t *near = dots + x - kReach;
    auto colour = [near](int t) { return near[t] & 15; };
    auto pair = [&](int k) { return load(pairs[k][colour(k) << 4 | colour(k + 4)]); };
    auto tap = [&](int t) { return load(taps[t][colour(t)]); };
    Lanes part0 = (pair(0) + tap(8)) + tap(12);
    Lanes part1 = pair(1) + tap(9);
    Lanes part2 = pair(2) + tap(10);
    Lanes part3 = pair(3) + tap(11);
    return brightness + ((part0 + part1) + (part2 + part3));
}

// Near the ends of the row the dots beyond it are blanking.
Lanes edge_dot(const DotKernel &kernel, const uint8_t *dots, int width, int x, float brightness) {
    const auto &taps = kernel.contribution[x % kDotsPerCycle];
    float sum[4] = {brightness, brightness, brightness, 0.0f};
    for (int n = std::max(0, x - kReach); n <= std::min(width - 1, x + kReach); ++n) {
        const float *c = taps[n - x + kReach][dots[n] & 15];
        for (int k = 0; k < 4; ++k)
            sum[k] += c[k];
    }
    return load(sum);
}

void store_dot(Lanes v, uint8_t *rgb) {
    float levels[4];
    std::memcpy(levels, &v, sizeof levels);
    to_bytes(levels, rgb);
}

// to_bytes on the four lanes at once, with the same multiplication, addition
// and truncation, clamped by saturating narrowing (which clamps to 0-255
// exactly as to_bytes does). Stores four bytes: the fourth is the next dot's
// first, which that dot overwrites, so it serves dots before a row's last.
#if defined(__SSE2__)
void store_dot_and_one(Lanes v, uint8_t *rgb) {
    __m128 level = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    __m128i whole = _mm_cvttps_epi32(level);
    __m128i narrow = _mm_packs_epi32(whole, whole);
    uint32_t four = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow)));
    std::memcpy(rgb, &four, 4);
}
#elif defined(__wasm_simd128__)
void store_dot_and_one(Lanes v, uint8_t *rgb) {
    v128_t level =
        wasm_f32x4_add(wasm_f32x4_mul(reinterpret_cast<v128_t>(v), wasm_f32x4_splat(255.0f)),
                       wasm_f32x4_splat(0.5f));
    v128_t whole = wasm_i32x4_trunc_sat_f32x4(level);
    v128_t narrow = wasm_i16x8_narrow_i32x4(whole, whole);
    uint32_t four =
        static_cast<uint32_t>(wasm_i32x4_extract_lane(wasm_u8x16_narrow_i16x8(narrow, narrow), 0));
    std::memcpy(rgb, &four, 4);
}
#else
void store_dot_and_one(Lanes v, uint8_t *rgb) {
    store_dot(v, rgb);
}
#endif

// A row decoded before with the same kernel: its dots and their colours.
struct DecodedRow {
    const uint8_t *dots = nullptr;
    const uint8_t *rgb = nullptr;
};

// How many dots in a row, up to the one looked at, are the same as in
// another row (or a cycle to their left in the same one).
struct SameRun {
    int length = 0;
    void next(bool same) { length = same ? length + 1 : 0; }
    bool covers_neighbourhood() const { return length >= kTaps; }
};

// A dot's colour depends only on the dots within kReach of it, its carrier
// phase and the kernel. So a dot whose neighbourhood is the same as that of
// the dot above it in one of `earlier` (decoded with the same kernel: the
// rows one and two up, for the pictures that alternate their lines), or of
// the dot a carrier cycle to its left, has that dot's colour, which is
// copied rather than summed again: borders, areas of one colour, repeated
// patterns and lines much like one just above cost little.
void decode_row(const DotKernel &kernel, const uint8_t *dots, const DecodedRow (&earlier)[2],
                int width, float brightness, uint8_t *rgb) {
    const Lanes bright = {brightness, brightness, brightness, 0.0f};
    const int interior_end = width - kReach;
    SameRun same_up[2], same_left;
    auto look_at = [&](int n) {
        for (int k = 0; k < 2; ++k)
            same_up[k].next(earlier[k].dots && dots[n] == earlier[k].dots[n]);
        same_left.next(n >= kDotsPerCycle && dots[n] == dots[n - kDotsPerCycle]);
    };
    for (int x = 0; x < width; ++x) {
        if (x < kReach || x >= interior_end) {
            store_dot(edge_dot(kernel, dots, width, x, brightness), rgb + 3 * x);
            continue;
        }
        if (x == kReach)
            for (int n = 0; n < x + kReach; ++n)
                look_at(n);
        look_at(x + kReach);
        // Interior dots are never a row's last: each may write four bytes.
        if (same_up[0].covers_neighbourhood())
            std::memcpy(rgb + 3 * x, earlier[0].rgb + 3 * x, 4);
        else if (same_up[1].covers_neighbourhood())
            std::memcpy(rgb + 3 * x, earlier[1].rgb + 3 * x, 4);
        else if (same_left.covers_neighbourhood())
            std::memcpy(rgb + 3 * x, rgb + 3 * (x - kDotsPerCycle), 4);
        else
            store_dot_and_one(interior_dot(kernel, dots, x, bright), rgb + 3 * x);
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
    std::unique_ptr<DotKernel> kernels[16];
    const bool border_matters = frame.signal.high_res_clock;
    const size_t row_bytes = static_cast<size_t>(frame.width) * 3;
    auto border_of = [&](const uint8_t *dots) { return border_matters ? dots[0] & 15 : 0; };
    for (int row = 0; row < frame.height; ++row) {
        const uint8_t *dots = frame.dots + static_cast<size_t>(row) * frame.width;
        uint8_t *rgb = out.rgb.data() + row * row_bytes;
        // A row of the same dots as one of the two above (the border, a
        // picture's repeated or alternating lines) has the same burst and
        // decodes the same.
        bool repeated = false;
        for (int up = 1; up <= 2 && up <= row && !repeated; ++up)
            if (std::memcmp(dots, dots - up * frame.width, frame.width) == 0) {
                std::memcpy(rgb, rgb - up * row_bytes, row_bytes);
                repeated = true;
            }
        if (repeated)
            continue;
        int border = border_of(dots);
        if (!kernels[border]) {
            kernels[border].reset(new DotKernel); // filled below, not zeroed first
            cga_back_porch(table, frame.signal, static_cast<uint8_t>(border), porch);
            build_kernel(table, lock_to_burst(porch, settings), settings, *kernels[border]);
        }
        DecodedRow earlier[2];
        for (int up = 1; up <= 2 && up <= row; ++up) {
            const uint8_t *above = dots - up * frame.width;
            if (border_of(above) == border)
                earlier[up - 1] = {above, rgb - up * row_bytes};
        }
        decode_row(*kernels[border], dots, earlier, frame.width, brightness, rgb);
    }
}

} // namespace sim::composite
