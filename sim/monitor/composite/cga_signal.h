// The card's side of the composite output: the voltage on the RCA jack for
// every dot colour and every point of the colour-carrier cycle.
//
// The signal is sampled twice a dot (28.636 MHz, eight samples a carrier
// cycle) because the card's chroma square waves change half-way through a
// dot for some colours. Levels are in units of the card's full white above
// blanking: 0 is blanking (the CGA's black has no set-up), 1 is colour 15.
#pragma once

#include <cstdint>

#include "sim/monitor/composite/cga_composite.h"

namespace sim::composite {

constexpr int kSamplesPerDot = 2;
constexpr int kDotsPerCycle = 4; // 14.318 MHz / 3.579545 MHz
constexpr int kSamplesPerCycle = kSamplesPerDot * kDotsPerCycle;

// The back porch the monitor looks at for the burst: 8 carrier cycles, as
// long as the card's burst pulse (2 low-resolution characters of 16 dots).
constexpr int kBurstSamples = 8 * kSamplesPerCycle;

struct CgaSignalTable {
    // level[colour][phase]: the output at sample phase 0-7 of the carrier
    // cycle, phase 0 being the first half of dot 0 of a row.
    float level[16][kSamplesPerCycle];
    // The card's colour burst (chroma only) at each sample phase.
    float burst[kSamplesPerCycle];
};

CgaSignalTable make_cga_signal_table(CgaCardStyle style);

// The samples of one row of dots: 2 * width samples into `out`.
void cga_row_signal(const CgaSignalTable &table, const uint8_t *dots, int width, float *out);

// What the card puts on the back porch of a row: its burst when the burst is
// on and the hsync pulse is long enough to start it; in 80-column timing the
// border colour; nothing (blanking) when the burst is off. kBurstSamples
// samples into `out`, starting on a carrier cycle.
void cga_back_porch(const CgaSignalTable &table, const SignalFacts &signal, uint8_t border_colour,
                    float *out);

} // namespace sim::composite
