// What the MDA tells the layers above it: its monochrome monitor, the
// equipment its BIOS finds, the register a title shows, its dump.
#include "sim/mda/adapter.h"
#include "sim/mda/scan.h"

namespace sim {

void MdaAdapter::scan(uint64_t frame, IndexedFrame &out) const {
    scan_mda(state_, frame, out);
}

void MdaAdapter::add_equipment(VideoEquipment &equipment) const {
    equipment.mono_text = true;
}

void MdaAdapter::add_shown_registers(ShownRegisters &registers) const {
    registers.mono_mode_control = state_.mode_control;
}

void MdaAdapter::dump(DumpWriter &out, const VideoRecord &) const {
    out.number("mode_control", state_.mode_control);
    out.numbers("crtc", state_.crtc.regs);
    out.memory("B000", 0xB0000, kMdaMemorySize);
}

const MdaState *mda_state(std::span<const VideoAdapter *const> cards) {
    const MdaAdapter *card = find_card<MdaAdapter>(cards, "mda");
    return card ? &card->state() : nullptr;
}

} // namespace sim
