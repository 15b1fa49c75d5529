#include "host/dump.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "sim/bios/data_area.h"

namespace frontend {
namespace {

std::string hex_of(const uint8_t *bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t k = 0; k < count; ++k) {
        out += digits[bytes[k] >> 4];
        out += digits[bytes[k] & 15];
    }
    return out;
}

// Memory as the processor reads it now.
std::string hex_bytes(sim::Machine &machine, uint32_t base, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t k = 0; k < count; ++k)
        bytes[k] = machine.read_memory(base + k);
    return hex_of(bytes.data(), bytes.size());
}

nlohmann::json crtc_json(const sim::CrtController &crtc) {
    nlohmann::json regs = nlohmann::json::array();
    for (uint8_t value : crtc.regs)
        regs.push_back(value);
    return regs;
}

nlohmann::json registers_json(const sim::CpuRegisters &regs) {
    return {{"ax", regs.ax},
            {"bx", regs.bx},
            {"cx", regs.cx},
            {"dx", regs.dx},
            {"si", regs.si},
            {"di", regs.di},
            {"carry", regs.carry ? 1 : 0}};
}

} // namespace

std::string dump_json(sim::Machine &machine) {
    // The windows are read as the processor would see them now (on the plane
    // hardware, through its read select); the planes themselves are given too.
    nlohmann::json dump;
    dump["mode"] = machine.read_memory(sim::bda::linear(sim::bda::kMode));
    dump["bda_65"] = machine.read_memory(sim::bda::linear(sim::bda::kModeControlCopy));
    dump["bda_66"] = machine.read_memory(sim::bda::linear(sim::bda::kColourSelectCopy));
    dump["cursor_shape"] = machine.read_memory(sim::bda::linear(sim::bda::kCursorShape)) |
                           (machine.read_memory(sim::bda::linear(sim::bda::kCursorShape) + 1) << 8);
    nlohmann::json memory = nlohmann::json::object();
    if (const sim::CgaState *cga = machine.cga()) {
        dump["cga"] = {{"mode_control", cga->mode_control},
                       {"colour_select", cga->colour_select},
                       {"crtc", crtc_json(cga->crtc)}};
        if (cga->has_planes) {
            static const char *names[] = {"blue", "green", "red", "intensity"};
            nlohmann::json planes;
            for (int p = 0; p < 4; ++p)
                planes[names[p]] = hex_of(cga->planes[p].data(), cga->planes[p].size());
            dump["cga"]["plane_write_mask"] = cga->plane_write_mask;
            dump["cga"]["planes"] = planes;
        }
        memory["B800"] = hex_bytes(machine, 0xB8000, 0x4000);
    }
    if (const sim::MdaState *mda = machine.mda()) {
        dump["mda"] = {{"mode_control", mda->mode_control}, {"crtc", crtc_json(mda->crtc)}};
        memory["B000"] = hex_bytes(machine, 0xB0000, 0x1000);
    }
    if (const sim::EgaVgaState *ev = machine.ega_vga()) {
        // The adapter keeps no mode or CGA colour select of its own: the BIOS's
        // record of them in the data area.
        const uint8_t mode = machine.read_memory(sim::bda::linear(sim::bda::kMode));
        const uint8_t palette_select =
            machine.read_memory(sim::bda::linear(sim::bda::kColourSelectCopy));
        dump["ega_vga"] = {{"vga", ev->is_vga}, {"mode", mode}, {"palette_select", palette_select}};
        // The card's own CRT controller, registers 00h-18h.
        nlohmann::json crtc = nlohmann::json::array();
        for (uint8_t value : ev->crtc.regs)
            crtc.push_back(value);
        dump["ega_vga"]["crtc"] = crtc;
        memory["B800"] = hex_bytes(machine, 0xB8000, 0x4000);
        if (ev->is_vga)
            memory["A000"] = hex_bytes(machine, 0xA0000, 64000);
        if (ev->is_vga && mode == 7) // the monochrome text window it decodes then
            memory["B000"] = hex_bytes(machine, 0xB0000, 0x1000);
    }
    dump["memory"] = memory;
    return dump.dump(1) + "\n";
}

// Written event by event: a document of half a million events built whole
// would take ten times the memory of its text.
std::string log_json(const sim::Machine &machine) {
    std::string text = "[";
    auto add = [&text](const nlohmann::json &event) {
        if (text.size() > 1)
            text += ',';
        text += event.dump();
    };
    for (const sim::LogEvent &event : machine.log()) {
        switch (event.kind) {
        case sim::LogEvent::Kind::Interrupt:
            add({{"kind", "int"},
                 {"number", event.number},
                 {"known", event.known},
                 {"in", registers_json(event.in)},
                 {"out", registers_json(event.out)}});
            break;
        case sim::LogEvent::Kind::PortRead:
        case sim::LogEvent::Kind::PortWrite:
            add({{"kind", event.kind == sim::LogEvent::Kind::PortRead ? "in" : "out"},
                 {"port", event.port},
                 {"value", event.value},
                 {"if", event.interrupts_enabled}});
            break;
        case sim::LogEvent::Kind::RamWrite:
        case sim::LogEvent::Kind::OpenBusWrite:
            add({{"kind",
                  event.kind == sim::LogEvent::Kind::RamWrite ? "ram_write" : "open_bus_write"},
                 {"address", event.address},
                 {"value", event.value}});
            break;
        }
    }
    // A log cut at its limit says so, and how much it lost, as its last entry.
    if (machine.log_dropped() > 0)
        add({{"kind", "cut"}, {"kept", machine.log().size()}, {"dropped", machine.log_dropped()}});
    return text + "]\n";
}

} // namespace frontend
