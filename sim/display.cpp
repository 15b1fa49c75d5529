#include "sim/display.h"

#include "sim/cga/scan.h"
#include "sim/ega_vga/scan.h"
#include "sim/machine.h"
#include "sim/mda/scan.h"

namespace sim {

void scan_monitors(const Machine &machine, std::vector<IndexedFrame> &frames) {
    const CgaState *cga = machine.cga();
    const EgaVgaState *ega_vga = machine.ega_vga();
    const MdaState *mda = machine.mda();
    frames.resize((cga || ega_vga ? 1 : 0) + (mda ? 1 : 0));
    uint64_t frame = machine.colour_frame_number();
    if (cga)
        scan_cga(*cga, frame, frames.front());
    else if (ega_vga)
        scan_ega_vga(*ega_vga, frame, frames.front());
    if (mda)
        scan_mda(*mda, machine.mda_frame_number(), frames.back());
}

std::vector<IndexedFrame> scan_monitors(const Machine &machine) {
    std::vector<IndexedFrame> frames;
    scan_monitors(machine, frames);
    return frames;
}

std::vector<ShownMonitor> shown_monitors(const Machine &machine, CgaMonitor cga) {
    std::vector<ShownMonitor> shown;
    if (machine.cga()) {
        if (cga != CgaMonitor::Composite)
            shown.push_back(ShownMonitor::CgaRgbi);
        if (cga != CgaMonitor::Rgbi)
            shown.push_back(ShownMonitor::CgaComposite);
    } else if (machine.ega_vga()) {
        shown.push_back(ShownMonitor::EgaVgaColour);
    }
    if (machine.mda())
        shown.push_back(ShownMonitor::Mono);
    return shown;
}

void render_monitors(const Machine &machine, const MonitorOptions &options,
                     std::vector<IndexedFrame> &frames, std::vector<Picture> &pictures) {
    // scan_monitors gives the colour adapter's frame first and the MDA's last.
    scan_monitors(machine, frames);
    std::vector<ShownMonitor> shown = shown_monitors(machine, options.cga);
    pictures.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == ShownMonitor::Mono)
            to_picture(frames.back(), pictures[i], options.phosphor);
        else if (shown[i] == ShownMonitor::CgaComposite)
            to_composite_picture(frames.front(), options.composite, pictures[i]);
        else
            to_picture(frames.front(), pictures[i], options.phosphor);
    }
}

std::vector<Picture> render_monitors(const Machine &machine, const MonitorOptions &options) {
    std::vector<IndexedFrame> frames;
    std::vector<Picture> pictures;
    render_monitors(machine, options, frames, pictures);
    return pictures;
}

} // namespace sim
