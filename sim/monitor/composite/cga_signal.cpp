// The CGA's composite output stage, as tables.
//
// How the board makes the signal (IBM CGA schematic, as described by Eric
// Smith on cctalk, June 2008, and by Andrew Jenner's "reenigne" write-ups):
// three flip-flops clocked from the 14.318 MHz dot clock make the
// 3.579545 MHz carrier in three phases; with their complements these are six
// square waves. The dot's R, G and B bits drive an 8-to-1 multiplexer that
// picks one of them, or logic 0 for black and logic 1 for white. That CHROMA
// bit is mixed with the intensity bit (and, on later boards, with R, G and B)
// into the composite voltage. The colour burst is the multiplexer's yellow
// (colour 6) wave, gated by bit 2 of the mode control register.
#include "sim/monitor/composite/cga_signal.h"

namespace sim::composite {

namespace {

// Composite voltage as a weighted sum of the chroma bit and the colour bits,
// full white = 1. Measured by Andrew Jenner ("Comparison of CGA card
// versions", reenigne.org):
//   old boards (IBM parts 1804472, 1501486): 0.72 CHROMA + 0.28 I
//   new boards (IBM parts 1504910, 1501981):
//       0.29 CHROMA + 0.10 R + 0.22 G + 0.07 B + 0.32 I
struct MixWeights {
    float chroma, r, g, b, intensity;
};
constexpr MixWeights kOldBoard{0.72f, 0.00f, 0.00f, 0.00f, 0.28f};
constexpr MixWeights kNewBoard{0.29f, 0.10f, 0.22f, 0.07f, 0.32f};

// Where each colour's square wave is high within the carrier cycle, in
// half-dots (8 a cycle): the first half-dot of the high half. All six are
// 50% duty: three flip-flop outputs and their complements.
//
// The phases: the burst is the yellow wave, so yellow decodes at exactly the
// burst hue. The three flip-flops form a chain half a dot apart; yellow and
// the two earlier stages give yellow, green (half a dot earlier) and cyan (a
// whole dot earlier), their complements blue, magenta and red. Yellow's
// high half starts half a dot before the row's first dot. **Choice**: this
// placement is the one that makes both kinds of colour come out as every
// published composite CGA picture shows them: the six colours in their RGB
// hues (colour 6 dark yellow, not brown), and white 640-dot patterns 1100
// orange, 0110 magenta, 0011 blue, 1001 green, 1000 brown, 0100 red.
struct ChromaWave {
    int first_high_half_dot;
    int high_half_dots;
};
constexpr int kYellowStart = 7;
constexpr ChromaWave kChroma[8] = {
    {0, 0},                      // 0 black: multiplexer input tied low
    {(kYellowStart + 4) % 8, 4}, // 1 blue: yellow inverted
    {(kYellowStart + 7) % 8, 4}, // 2 green: half a dot before yellow
    {(kYellowStart + 6) % 8, 4}, // 3 cyan: a dot before yellow
    {(kYellowStart + 2) % 8, 4}, // 4 red: cyan inverted
    {(kYellowStart + 3) % 8, 4}, // 5 magenta: green inverted
    {kYellowStart, 4},           // 6 yellow: the burst's phase
    {0, 8},                      // 7 white: multiplexer input tied high
};

float chroma_bit(int rgb, int half_dot) {
    const ChromaWave &w = kChroma[rgb & 7];
    int into_high = (half_dot - w.first_high_half_dot + 8) % 8;
    return into_high < w.high_half_dots ? 1.0f : 0.0f;
}

constexpr int kYellow = 6;

} // namespace

CgaSignalTable make_cga_signal_table(CgaCardStyle style) {
    const MixWeights &m = style == CgaCardStyle::Old ? kOldBoard : kNewBoard;
    CgaSignalTable t{};
    for (int colour = 0; colour < 16; ++colour) {
        float r = (colour & 4) ? 1.0f : 0.0f;
        float g = (colour & 2) ? 1.0f : 0.0f;
        float b = (colour & 1) ? 1.0f : 0.0f;
        float i = (colour & 8) ? 1.0f : 0.0f;
        float dc = m.r * r + m.g * g + m.b * b + m.intensity * i;
        for (int phase = 0; phase < kSamplesPerCycle; ++phase)
            t.level[colour][phase] = dc + m.chroma * chroma_bit(colour, phase);
    }
    for (int phase = 0; phase < kSamplesPerCycle; ++phase)
        t.burst[phase] = m.chroma * chroma_bit(kYellow, phase);
    return t;
}

void cga_row_signal(const CgaSignalTable &table, const uint8_t *dots, int width, float *out) {
    for (int x = 0; x < width; ++x) {
        const float *wave = table.level[dots[x] & 15];
        int phase = (x * kSamplesPerDot) % kSamplesPerCycle;
        out[2 * x] = wave[phase];
        out[2 * x + 1] = wave[phase + 1];
    }
}

void cga_back_porch(const CgaSignalTable &table, const SignalFacts &signal, uint8_t border_colour,
                    float *out) {
    // The card times its burst from the 6845's hsync pulse, which the BIOS
    // sets to 10 characters. In 80-column timing those are 80 dots, and the
    // pulse is over before the burst would start (reenigne.org, "CGA: Why the
    // 80-column text mode requires the border color to be set"): the back
    // porch then shows the border colour, a burst of its own if that colour
    // has chroma. Mode control bit 2 gates only the card's burst.
    const float *wave = nullptr;
    if (signal.high_res_clock)
        wave = table.level[border_colour & 15];
    else if (signal.colour_burst)
        wave = table.burst;
    for (int n = 0; n < kBurstSamples; ++n)
        out[n] = wave ? wave[n % kSamplesPerCycle] : 0.0f;
}

} // namespace sim::composite
