// The monitor's side: an NTSC colour decoder working on a composite signal
// sampled eight times a colour-carrier cycle (see cga_signal.h for the
// units: 0 blanking, 1 full white).
//
// Per scan line: the burst on the back porch gives the carrier's phase (or,
// when there is none, switches the colour killer on); luma is the signal
// through a chroma trap, chroma the rest, demodulated on the I and Q axes
// against the burst, low-passed, and the three turned into RGB.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/monitor/composite/cga_composite.h"
#include "sim/monitor/composite/cga_signal.h"

namespace sim::composite {

// What the monitor's burst circuit hands on to the demodulators.
struct BurstLock {
    bool colour = false; // a burst was there: colour killer off
    // The regenerated carrier on the I and Q axes at each sample phase of
    // the cycle, with the hue, saturation and demodulator gains folded in.
    float i_carrier[kSamplesPerCycle] = {};
    float q_carrier[kSamplesPerCycle] = {};
};

// `porch` holds kBurstSamples samples starting on a carrier cycle.
BurstLock lock_to_burst(const float *porch, const CompositeSettings &settings);

class NtscLineDecoder {
  public:
    // Samples the filters may read beyond either end of a line.
    static constexpr int kMargin = 24;

    explicit NtscLineDecoder(int dots);

    // Where to write the line's 2 * dots samples (the margins around them
    // hold blanking).
    float *line() { return signal_.data() + kMargin; }

    // Decodes the line into dots RGB triplets, before the tube's limits: with
    // contrast applied, without brightness, not clipped. Everything up to
    // here is linear in the signal.
    void decode(const BurstLock &lock, const CompositeSettings &settings, float *rgb);

    // How many dots either side of a dot reach its decoded colour.
    static constexpr int kReachDots = 6;

  private:
    int dots_;
    int samples_;
    std::vector<float> signal_; // margin, samples, margin
    std::vector<float> luma_;
    std::vector<float> i_mixed_;
    std::vector<float> q_mixed_;
};

} // namespace sim::composite
