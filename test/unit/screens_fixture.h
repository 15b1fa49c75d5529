// Helpers for the adapter test screens' tests: a fresh machine with the
// program's module state reset, memory snapshots taken at key waits, and
// readers for the interrupt and port logs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "program_data.h"

#include "data/font.h"
#include "screens/extended_mode.h"
#include "shell/ui_screen.h"

namespace screen_tests {

using testing_support::BoundMachine;

const uint16_t cga_segment = 0xB800;
const uint16_t mda_segment = 0xB000;

inline std::unique_ptr<BoundMachine> fresh_machine(const sim::MachineOptions &options) {
    simulated::restore_program_data();
    return std::make_unique<BoundMachine>(options);
}

inline std::unique_ptr<BoundMachine> fresh_machine(const std::string &preset, int start_mode = -1) {
    sim::MachineOptions options;
    options.preset = preset;
    options.start_mode = start_mode;
    return fresh_machine(options);
}

// Copies of a memory range, one taken each time the program waits for a key.
struct Snapshots {
    std::vector<std::vector<uint8_t>> taken;
};

inline std::shared_ptr<Snapshots> snapshots() {
    return std::make_shared<Snapshots>();
}

inline void snapshot_at_next_wait(BoundMachine &m, std::shared_ptr<Snapshots> into,
                                  uint16_t segment, uint16_t offset, size_t count) {
    BoundMachine *machine = &m;
    m.at_next_key_wait([machine, into, segment, offset, count] {
        into->taken.push_back(machine->bytes_at(segment, offset, count));
    });
}

// Runs a screen or key loop; one that keeps waiting after the queued keys fails.
template <typename Screen> void run_screen(Screen screen) {
    try {
        screen();
    } catch (const sim::KeysExhausted &) {
        ADD_FAILURE() << "the screen kept waiting for keys after the queue ran out";
    }
}

// Runs a test screen and then the UI set-up, as the main menu's dispatch does.
template <typename Screen> void run_test_screen(Screen screen) {
    run_screen([&screen] {
        screen();
        init_ui_screen();
    });
}

inline std::vector<sim::LogEvent> video_interrupts(const BoundMachine &m, uint8_t function) {
    std::vector<sim::LogEvent> out;
    for (const auto &event : m.interrupts())
        if (event.number == 0x10 && sim::hi(event.in.ax) == function)
            out.push_back(event);
    return out;
}

// The modes set with INT 10h AH=00h, in order.
inline std::vector<int> modes_set(const BoundMachine &m) {
    std::vector<int> out;
    for (const auto &event : video_interrupts(m, 0x00))
        out.push_back(sim::lo(event.in.ax));
    return out;
}

struct PortWrite {
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite &other) const {
        return port == other.port && value == other.value;
    }
};

inline std::ostream &operator<<(std::ostream &out, const PortWrite &write) {
    return out << std::hex << write.port << "<-" << int(write.value);
}

inline std::vector<PortWrite> port_writes_to(const BoundMachine &m, std::vector<uint16_t> ports) {
    std::vector<PortWrite> out;
    for (const auto &event : m.port_writes())
        for (uint16_t port : ports)
            if (event.port == port)
                out.push_back({event.port, event.value});
    return out;
}

// The character bytes of count text cells from byte offset start.
inline std::string text_at(const std::vector<uint8_t> &memory, size_t start, size_t count) {
    std::string out;
    for (size_t k = 0; k < count; ++k)
        out.push_back(char(memory[start + 2 * k]));
    return out;
}

inline std::string text_at(BoundMachine &m, uint16_t segment, uint16_t start, size_t count) {
    return text_at(m.bytes_at(segment, start, 2 * count), 0, count);
}

inline std::string status_text(uint8_t mode_control, uint8_t colour_select) {
    char text[64];
    std::snprintf(text, sizeof text, "Control reg=%02x Colour reg=%02x", mode_control,
                  colour_select);
    return text;
}

// The 2-bit value of pixel (x, y) of 320x200 CGA memory.
inline int cga_pixel(const std::vector<uint8_t> &memory, int x, int y) {
    size_t offset = size_t(x / 4 + (y / 2) * 80 + 0x2000 * (y % 2));
    return (memory[offset] >> (6 - 2 * (x % 4))) & 3;
}

// Whether scan lines 0-7 show text from the left edge in the UI font: set
// font pixels as pixel value 3, clear ones as 0.
inline ::testing::AssertionResult graphics_status_shows(const std::vector<uint8_t> &memory,
                                                        const std::string &text) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < int(8 * text.size()); ++x) {
            uint8_t glyph_row = ui_font[8 * uint8_t(text[x / 8]) + y];
            int expected = (glyph_row & (0x80 >> (x % 8))) ? 3 : 0;
            if (cga_pixel(memory, x, y) != expected)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << cga_pixel(memory, x, y) << ", not "
                       << expected;
        }
    return ::testing::AssertionSuccess();
}

} // namespace screen_tests
