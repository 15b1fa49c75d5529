// A frame through the card's composite stage and the monitor's decoder, one
// scan line at a time, as the signal runs.
#include "sim/monitor/composite/cga_composite.h"

#include "sim/monitor/composite/cga_signal.h"
#include "sim/monitor/composite/ntsc_decoder.h"

namespace sim::composite {

void decode_composite(const CgaDotFrame &frame, const CompositeSettings &settings, Picture &out) {
    out.width = frame.width > 0 && frame.height > 0 ? frame.width : 0;
    out.height = out.width > 0 ? frame.height : 0;
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    if (out.width == 0 || !frame.dots)
        return;

    const CgaSignalTable table = make_cga_signal_table(settings.style);
    NtscLineDecoder decoder(frame.width);
    float porch[kBurstSamples];

    // A line lasts 912 dots, 228 whole carrier cycles, so the burst comes at
    // the same phase on every line (the CGA has no NTSC half-cycle offset).
    // The burst changes only with the border colour in 80-column timing.
    int locked_border = -1;
    BurstLock lock;
    for (int row = 0; row < frame.height; ++row) {
        const uint8_t *dots = frame.dots + static_cast<size_t>(row) * frame.width;
        int border = dots[0] & 15;
        if (border != locked_border) {
            cga_back_porch(table, frame.mode_control, static_cast<uint8_t>(border), porch);
            lock = lock_to_burst(porch, settings);
            locked_border = border;
        }
        cga_row_signal(table, dots, frame.width, decoder.line());
        decoder.decode(lock, settings, out.rgb.data() + static_cast<size_t>(row) * frame.width * 3);
    }
}

} // namespace sim::composite
