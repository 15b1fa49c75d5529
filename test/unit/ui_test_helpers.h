// Shared helpers of the shell and UI tests: machines with the UI screen chosen,
// and ways to read what the screens show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/font.h"
#include "data/main_menu.h"
#include "screens/extended_mode.h"
#include "shell/ui_screen.h"
#include "support/machine_fixture.h"
#include "program_data.h"
#include "ui/drawing.h"

namespace ui_test {

using testing_support::BoundMachine;
using simulated::restore_program_data;

enum class Screen { Mda, Cga, Vga };

inline const char *screen_name(Screen screen) {
    switch (screen) {
    case Screen::Mda:
        return "Mda";
    case Screen::Cga:
        return "Cga";
    default:
        return "Vga";
    }
}

// A machine whose UI screen has been chosen by setting the flags directly and
// put into its BIOS mode, without the rest of the set-up.
struct ScreenMachine {
    explicit ScreenMachine(Screen screen)
        : machine(screen == Screen::Mda   ? "cga+mda"
                  : screen == Screen::Cga ? "cga"
                                          : "vga",
                  screen == Screen::Mda ? 7 : 3) {
        restore_program_data();
        ui_on_mda = screen == Screen::Mda;
        ui_on_cga = screen == Screen::Cga;
        bios_mode_for(screen);
        machine.machine().clear_log();
    }
    void bios_mode_for(Screen screen);
    BoundMachine machine;
};

inline void ScreenMachine::bios_mode_for(Screen screen) {
    sim::CpuRegisters regs;
    regs.ax = screen == Screen::Mda ? 0x0007 : screen == Screen::Cga ? 0x0005 : 0x0013;
    machine.machine().interrupt(0x10, regs);
}

// Pixel values as the screens hold them.
inline uint8_t cga_pixel(BoundMachine &m, int x, int y) {
    uint16_t offset = uint16_t(x / 4 + (y / 2) * 80 + (y % 2) * 0x2000);
    uint8_t byte = m.byte_at(0xB800, offset);
    return uint8_t((byte >> (6 - 2 * (x % 4))) & 3);
}
inline uint8_t vga_pixel(BoundMachine &m, int x, int y) {
    return m.byte_at(0xA000, uint16_t(y * 320 + x));
}

// Whether a cell shows a glyph in the given pixel values (CGA 0-3, VGA colours).
inline bool cga_cell_shows(BoundMachine &m, int column, int row, uint8_t character, uint8_t fg,
                           uint8_t bg) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            bool set = (ui_font[character * 8 + i] >> (7 - j)) & 1;
            if (cga_pixel(m, 8 * column + j, 8 * row + i) != (set ? fg : bg))
                return false;
        }
    return true;
}
inline bool vga_cell_shows(BoundMachine &m, int column, int row, uint8_t character, uint8_t fg,
                           uint8_t bg) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            bool set = (ui_font[character * 8 + i] >> (7 - j)) & 1;
            if (vga_pixel(m, 8 * column + j, 8 * row + i) != (set ? fg : bg))
                return false;
        }
    return true;
}
inline uint8_t mda_char(BoundMachine &m, int column, int row) {
    return m.byte_at(0xB000, uint16_t((row * 80 + column) * 2));
}
inline uint8_t mda_attr(BoundMachine &m, int column, int row) {
    return m.byte_at(0xB000, uint16_t((row * 80 + column) * 2 + 1));
}
inline std::string mda_text(BoundMachine &m, int column, int row, int count) {
    std::string out;
    for (int k = 0; k < count; ++k)
        out += char(mda_char(m, column + k, row));
    return out;
}

// Whether a graphics cell shows the character's glyph in some pair of
// different colours: every set pixel in one value, every clear one in another.
template <typename PixelReader>
bool graphics_cell_shows_glyph(PixelReader pixel, int column, int row, uint8_t character) {
    int fg = -1, bg = -1;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            bool set = (ui_font[character * 8 + i] >> (7 - j)) & 1;
            int value = pixel(8 * column + j, 8 * row + i);
            int &expected = set ? fg : bg;
            if (expected < 0)
                expected = value;
            else if (expected != value)
                return false;
        }
    return fg < 0 || bg < 0 || fg != bg;
}

// Whether a cell of the UI screen shows the character, in any colours.
inline bool cell_shows(Screen screen, BoundMachine &m, int column, int row, uint8_t character) {
    switch (screen) {
    case Screen::Mda:
        return mda_char(m, column, row) == character;
    case Screen::Cga:
        return graphics_cell_shows_glyph([&](int x, int y) { return cga_pixel(m, x, y); }, column,
                                         row, character);
    default:
        return graphics_cell_shows_glyph([&](int x, int y) { return vga_pixel(m, x, y); }, column,
                                         row, character);
    }
}

// The INT 10h calls of the log with the given AH.
inline std::vector<sim::LogEvent> video_calls(const BoundMachine &m, uint8_t ah) {
    std::vector<sim::LogEvent> out;
    for (const auto &event : m.interrupts())
        if (event.number == 0x10 && sim::hi(event.in.ax) == ah)
            out.push_back(event);
    return out;
}

// The program's command line as main receives it.
struct CommandLine {
    explicit CommandLine(const std::vector<std::string> &words) : storage{"tavir"} {
        storage.insert(storage.end(), words.begin(), words.end());
        for (auto &word : storage)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return int(storage.size()); }
    char **argv() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char *> pointers;
};

} // namespace ui_test
