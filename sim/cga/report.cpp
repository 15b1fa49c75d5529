// What the CGA tells the layers above it: its RGBI and composite monitors,
// the equipment its BIOS finds, the registers a title shows, its dump.
#include "sim/cga/adapter.h"
#include "sim/cga/scan.h"

namespace sim {

void CgaAdapter::scan(uint64_t frame, IndexedFrame &out) const {
    scan_cga(state_, frame, out);
}

void CgaAdapter::add_equipment(VideoEquipment &equipment) const {
    equipment.colour_text = true;
    equipment.plane_hardware = state_.has_planes;
}

void CgaAdapter::add_shown_registers(ShownRegisters &registers) const {
    registers.mode_control = state_.mode_control;
    registers.colour_select = state_.colour_select;
}

void CgaAdapter::dump(DumpWriter &out, const VideoRecord &) const {
    out.number("mode_control", state_.mode_control);
    out.number("colour_select", state_.colour_select);
    out.numbers("crtc", state_.crtc.regs);
    if (state_.has_planes) {
        static const char *const names[] = {"blue", "green", "red", "intensity"};
        for (int p = 0; p < 4; ++p)
            out.hex("planes", names[p], {state_.planes[p].data(), state_.planes[p].size()});
        out.number("plane_write_mask", state_.plane_write_mask);
    }
    out.memory("B800", 0xB8000, kCgaMemorySize);
}

const CgaState *cga_state(std::span<const VideoAdapter *const> cards) {
    const CgaAdapter *card = find_card<CgaAdapter>(cards, "cga");
    return card ? &card->state() : nullptr;
}

} // namespace sim
