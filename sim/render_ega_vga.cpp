// An EGA or VGA on its colour monitor, modelled at the level of the BIOS
// mode it was put in. The CGA-compatible modes 0-6 show what a CGA in the
// same mode would show of the same memory; mode 13h shows 320x200 bytes
// through the VGA's default palette; the VGA's monochrome text mode 7 shows
// the text at B0000h as a monochrome adapter would.
//
// Simplifications: text uses the 8x8 character generator at 200 lines
// (the real adapters have taller cells), no cursor is drawn (the adapter's
// cursor registers are not modelled), and mode 5 shows the same colours as
// mode 4 (the colour monitor has no colour burst to switch off).
#include <algorithm>
#include <cstring>

#include "sim/render.h"
#include "sim/render_canvas.h"

namespace sim {

namespace {

constexpr size_t kB800 = 0x18000; // B8000h within A0000h..BFFFFh
constexpr size_t kB000 = 0x10000; // B0000h

// CRT controller values of the CGA-compatible modes (R0..R11), with the
// cursor switched off.
void program_crtc(CrtController &crtc, int mode) {
    static const uint8_t text40[12] = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06,
                                       0x19, 0x1C, 0x02, 0x07, 0x20, 0x07};
    static const uint8_t text80[12] = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06,
                                       0x19, 0x1C, 0x02, 0x07, 0x20, 0x07};
    static const uint8_t graphics[12] = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06,
                                         0x64, 0x70, 0x02, 0x01, 0x20, 0x07};
    const uint8_t *table = mode <= 1 ? text40 : mode <= 3 ? text80 : graphics;
    std::copy(table, table + 12, crtc.regs.begin());
}

Picture render_cga_compatible(const EgaVgaState &adapter, uint64_t frame) {
    static const uint8_t mode_controls[7] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2A, 0x1E};
    CgaState cga;
    cga.mode_control = mode_controls[adapter.mode] | 0x08;
    if (adapter.mode <= 3 && !adapter.blink_enabled)
        cga.mode_control &= static_cast<uint8_t>(~0x20);
    cga.colour_select = adapter.palette_select;
    program_crtc(cga.crtc, adapter.mode);
    size_t available = adapter.memory.size() > kB800 ? adapter.memory.size() - kB800 : 0;
    std::memcpy(cga.planes[0].data(), adapter.memory.data() + kB800,
                std::min(available, cga.planes[0].size()));
    return render_cga(cga, frame);
}

Picture render_mode_13h(const EgaVgaState &adapter) {
    Canvas canvas(kColourWidth, kColourHeight, kColourBorderDots, 2 * kColourBorderLines, 2);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            size_t at = static_cast<size_t>(y) * 320 + x;
            Rgb c = vga_default_colour(at < adapter.memory.size() ? adapter.memory[at] : 0);
            canvas.dot(2 * x, y, c);
            canvas.dot(2 * x + 1, y, c);
        }
    return canvas.take();
}

// Mode 7 on a VGA: 80x25 monochrome text with the MDA's attributes, drawn
// with the monochrome character cells (the VGA's own 9x16 cells and 720x400
// timing are not modelled).
Picture render_vga_mono_text(const EgaVgaState &adapter, uint64_t frame) {
    static const uint8_t mda_crtc[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                         0x19, 0x19, 0x02, 0x0D, 0x20, 0x0C};
    MdaState mda;
    mda.mode_control = adapter.blink_enabled ? 0x29 : 0x09;
    std::copy(mda_crtc, mda_crtc + 12, mda.crtc.regs.begin());
    size_t available = adapter.memory.size() > kB000 ? adapter.memory.size() - kB000 : 0;
    std::memcpy(mda.memory.data(), adapter.memory.data() + kB000,
                std::min(available, mda.memory.size()));
    return render_mda(mda, frame);
}

} // namespace

Picture render_ega_vga(const EgaVgaState &adapter, uint64_t frame) {
    if (adapter.mode <= 6)
        return render_cga_compatible(adapter, frame);
    if (adapter.mode == 0x13 && adapter.is_vga)
        return render_mode_13h(adapter);
    if (adapter.mode == 7 && adapter.is_vga)
        return render_vga_mono_text(adapter, frame);
    // A mode the model does not know: a dark screen.
    Canvas canvas(kColourWidth, kColourHeight, kColourBorderDots, 2 * kColourBorderLines, 2);
    return canvas.take();
}

} // namespace sim
