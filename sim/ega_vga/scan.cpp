// An EGA or VGA on its colour monitor. The CGA-compatible modes 0-6 are the
// CGA's scan of the state the BIOS mode set left, over the memory at B800h;
// the VGA's monochrome text mode 7 is the MDA's scan with the VGA's 9x16
// cells at 720x400; mode 13h shows 320x200 bytes through the VGA's default
// palette, each pixel two dots wide.
//
// Simplifications: the 200-line text modes use the 8x8 character generator
// (the real adapters have taller cells), the cursor registers are not
// modelled (the mode set leaves the cursor off), and the colour monitor has
// no colour burst to switch off, so mode 5 shows the colours of mode 4.
#include "sim/ega_vga/scan.h"

#include "sim/cga/scan.h"
#include "sim/mda/scan.h"
#include "sim/monitor/character_rom.h"

namespace sim {

namespace {

constexpr uint32_t kMode13hPixels = 320;
constexpr uint32_t kMode13hLines = 200;

void scan_mode_13h(const EgaVgaState &adapter, IndexedFrame &out) {
    FrameLayout layout = kColourFrame;
    layout.palette = PaletteKind::VgaDefault;
    out.reset(layout, 0);
    const uint8_t *memory = adapter.at(0xA0000);
    for (uint32_t y = 0; y < kMode13hLines; ++y) {
        uint8_t *dots = out.active_line(int(y)).dots;
        for (uint32_t x = 0; x < kMode13hPixels; ++x)
            dots[2 * x] = dots[2 * x + 1] = memory[y * kMode13hPixels + x];
    }
}

} // namespace

void scan_ega_vga(const EgaVgaState &adapter, uint64_t frame, IndexedFrame &out) {
    if (adapter.mode <= 6) {
        const uint8_t *memory = adapter.at(0xB8000);
        scan_cga(adapter.cga, CgaMemoryView{{memory, memory, memory, memory}, false}, frame, out);
    } else if (adapter.mode == 0x13 && adapter.is_vga) {
        scan_mode_13h(adapter, out);
    } else if (adapter.mode == 7 && adapter.is_vga) {
        MonoTextCells cells{kVga400Frame, vga_font_rom(), kVgaGlyphRows};
        scan_mono_text(adapter.mono, adapter.at(0xB0000), cells, frame, out);
    } else {
        out.reset(kColourFrame, 0); // a mode the model does not know: a dark screen
    }
}

IndexedFrame scan_ega_vga(const EgaVgaState &adapter, uint64_t frame) {
    IndexedFrame out;
    scan_ega_vga(adapter, frame, out);
    return out;
}

} // namespace sim
