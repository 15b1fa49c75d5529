// An NTSC decoder of the kind in a 1980s composite monitor, with short FIR
// filters at eight samples a carrier cycle.
#include "sim/monitor/composite/ntsc_decoder.h"

#include <cmath>

namespace sim::composite {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The I and Q axes on the vectorscope, in degrees from +(B-Y) towards
// +(R-Y); the burst sits at 180 degrees (FCC NTSC colour standard, 1953).
constexpr double kBurstAngle = 180.0;
constexpr double kIAxis = 123.0;
constexpr double kQAxis = 33.0;

// YIQ to RGB, the inverse of the FCC matrix (SMPTE 170M, Annex).
constexpr float kRI = 0.956f, kRQ = 0.621f;
constexpr float kGI = -0.272f, kGQ = -0.647f;
constexpr float kBI = -1.106f, kBQ = 1.703f;

// A burst weaker than this (peak carrier, white = 1) leaves the colour
// killer on. **Choice**: the CGA's bursts are 0.19 (new board) and 0.47
// (old) or absent, so any threshold well between works the same.
constexpr float kColourKillerThreshold = 0.05f;

// Luma with colour: a moving average over one carrier cycle, ends at half
// weight so it is centred on a sample. Its response is zero at the carrier
// and at every harmonic of it (the square waves' included): a chroma trap
// as deep as a comb filter's, with the trap's loss of fine detail, about
// 1.6 MHz at -3 dB. **Choice**, standing in for the monitor's 3.58 MHz trap.
// The trap stays in with the colour killer on, as in most colour sets: a
// burst-off picture is the colour picture's luma, without the colour
// fringes but no sharper.
constexpr int kTrapTaps = 9;
constexpr float kTrap[kTrapTaps] = {0.0625f, 0.125f, 0.125f, 0.125f, 0.125f,
                                    0.125f,  0.125f, 0.125f, 0.0625f};

// Chroma after demodulation: the trap's filter twice over (zero at twice
// the carrier, where the demodulators' products lie; about 1.1 MHz at
// -3 dB, between the standard's I and Q bandwidths), then averaged over the
// two samples of each dot. Built once.
constexpr int kChromaTaps = 2 * kTrapTaps - 1 + 1;
struct ChromaFilter {
    float taps[kChromaTaps] = {};
    ChromaFilter() {
        float twice[2 * kTrapTaps - 1] = {};
        for (int a = 0; a < kTrapTaps; ++a)
            for (int b = 0; b < kTrapTaps; ++b)
                twice[a + b] += kTrap[a] * kTrap[b];
        for (int j = 0; j < kChromaTaps; ++j) {
            float here = j < 2 * kTrapTaps - 1 ? twice[j] : 0.0f;
            float before = j > 0 ? twice[j - 1] : 0.0f;
            taps[j] = 0.5f * (here + before);
        }
    }
};
const ChromaFilter kChromaFilter;

float fir(const float *at, const float *taps, int count) {
    float sum = 0.0f;
    for (int j = 0; j < count; ++j)
        sum += taps[j] * at[j];
    return sum;
}

} // namespace

BurstLock lock_to_burst(const float *porch, const CompositeSettings &settings) {
    // The phase and strength of the burst's fundamental, as the monitor's
    // phase detector sees it over the burst's cycles.
    double mean = 0.0;
    for (int n = 0; n < kBurstSamples; ++n)
        mean += porch[n];
    mean /= kBurstSamples;
    double in_phase = 0.0, quadrature = 0.0;
    for (int n = 0; n < kBurstSamples; ++n) {
        double angle = 2.0 * kPi * n / kSamplesPerCycle;
        in_phase += (porch[n] - mean) * std::cos(angle);
        quadrature += (porch[n] - mean) * std::sin(angle);
    }
    double amplitude = 2.0 * std::hypot(in_phase, quadrature) / kBurstSamples;

    BurstLock lock;
    lock.colour = amplitude >= kColourKillerThreshold;
    if (!lock.colour)
        return lock;
    // The burst sets the phase only: the chroma gain is fixed, as in sets
    // without automatic colour control, so the new boards' weaker chroma
    // shows as the lower saturation they are known for.
    //
    // A chroma wave A cos(wt - p) lies at the vectorscope angle
    // kBurstAngle - (p - burst phase); its component on an axis at angle a is
    // twice the low-passed product with cos(wt - burst phase + a - 180). The
    // hue control turns the axes the other way.
    double burst_phase = std::atan2(quadrature, in_phase);
    double hue = settings.hue * kPi / 180.0;
    double gain = 2.0 * settings.saturation;
    for (int k = 0; k < kSamplesPerCycle; ++k) {
        double wt = 2.0 * kPi * k / kSamplesPerCycle;
        double i_axis = (kIAxis - kBurstAngle) * kPi / 180.0 - hue;
        double q_axis = (kQAxis - kBurstAngle) * kPi / 180.0 - hue;
        lock.i_carrier[k] = static_cast<float>(gain * std::cos(wt - burst_phase + i_axis));
        lock.q_carrier[k] = static_cast<float>(gain * std::cos(wt - burst_phase + q_axis));
    }
    return lock;
}

NtscLineDecoder::NtscLineDecoder(int dots)
    : dots_(dots), samples_(dots * kSamplesPerDot),
      signal_(static_cast<size_t>(samples_ + 2 * kMargin), 0.0f), luma_(signal_.size(), 0.0f),
      i_mixed_(signal_.size(), 0.0f), q_mixed_(signal_.size(), 0.0f) {}

void NtscLineDecoder::decode(const BurstLock &lock, const CompositeSettings &settings, float *rgb) {
    const float *s = signal_.data() + kMargin;
    float *y = luma_.data() + kMargin;
    float contrast = static_cast<float>(settings.contrast);

    // Luma over the line and as far into the margins as the chroma filter
    // reaches; chroma is what the trap took out, mixed with the carriers.
    float *im = i_mixed_.data() + kMargin;
    float *qm = q_mixed_.data() + kMargin;
    const int reach = kChromaTaps / 2 + 1;
    for (int n = -reach; n < samples_ + reach; ++n) {
        y[n] = fir(s + n - kTrapTaps / 2, kTrap, kTrapTaps);
        float chroma = s[n] - y[n];
        int phase = (n + kSamplesPerCycle * 8) % kSamplesPerCycle;
        im[n] = chroma * lock.i_carrier[phase];
        qm[n] = chroma * lock.q_carrier[phase];
    }

    const float *ct = kChromaFilter.taps;
    constexpr int first = (kChromaTaps - 2) / 2; // taps before the dot's first sample
    static_assert((first + kTrapTaps / 2 + 1) / 2 <= kReachDots &&
                      (kChromaTaps - 1 - first + kTrapTaps / 2) / 2 <= kReachDots,
                  "the filters reach no further than kReachDots");
    for (int x = 0; x < dots_; ++x) {
        int n = 2 * x;
        float luma = 0.5f * (y[n] + y[n + 1]);
        float i = fir(im + n - first, ct, kChromaTaps);
        float q = fir(qm + n - first, ct, kChromaTaps);
        float r = luma + kRI * i + kRQ * q;
        float g = luma + kGI * i + kGQ * q;
        float b = luma + kBI * i + kBQ * q;
        rgb[3 * x] = contrast * r;
        rgb[3 * x + 1] = contrast * g;
        rgb[3 * x + 2] = contrast * b;
    }
}

} // namespace sim::composite
