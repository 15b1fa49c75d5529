// The simulated PC's core, shared by the service models: memory, the port
// bus, the installed adapters, time, the keyboard queue and the log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/cga_adapter.h"
#include "sim/ega_vga_adapter.h"
#include "sim/machine.h"
#include "sim/mda_adapter.h"

namespace sim {

// What each kind of access costs in CPU time. A port access is about a
// microsecond on a PC's bus; a BIOS or DOS call some tens of instructions.
// Memory accesses cost nothing, so that looking at memory from outside (tests,
// dumps) cannot move the clock.
constexpr uint64_t kPortAccessNs = 1000;
constexpr uint64_t kServiceCallNs = 10000;

constexpr uint32_t kMemorySize = 0x100000;
constexpr uint32_t kConventionalEnd = 0xA0000; // RAM below, adapters and ROM above

class Pc {
  public:
    explicit Pc(const MachineOptions &options);

    MachineOptions options;
    std::unique_ptr<CgaAdapter> cga;
    std::unique_ptr<MdaAdapter> mda;
    std::unique_ptr<EgaVgaAdapter> ega_vga;
    // A device at port 37Ah that is not the plane hardware: what it reads.
    bool has_plane_status_port = false;
    uint8_t plane_status_value = 0x1F;

    KeyboardQueue keyboard;
    std::vector<LogEvent> log;
    bool logging = true; // off: events are not kept (a long interactive session)
    bool interrupt_flag = true;

    void record(const LogEvent &event) {
        if (logging)
            log.push_back(event);
    }

    // The bus, as the processor sees it. Port accesses are logged.
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t value);
    uint8_t read_memory(uint32_t linear) const;
    // Stores a byte in RAM or an adapter's window; true when a video window
    // took it.
    bool write_memory(uint32_t linear, uint8_t value);

    // The BIOS data area at 0040:0000.
    uint8_t bda_byte(uint16_t offset) const { return ram_[0x400 + offset]; }
    uint16_t bda_word(uint16_t offset) const {
        return uint16_t(bda_byte(offset) | (bda_byte(uint16_t(offset + 1)) << 8));
    }
    void set_bda_byte(uint16_t offset, uint8_t value) { ram_[0x400 + offset] = value; }
    void set_bda_word(uint16_t offset, uint16_t value) {
        set_bda_byte(offset, uint8_t(value));
        set_bda_byte(uint16_t(offset + 1), uint8_t(value >> 8));
    }

    // Time.
    void spend(uint64_t ns);
    uint64_t now_ns() const { return now_ns_; }
    // The adapter whose frames count as the machine's: the one showing the
    // current mode (0449h), so that on a machine with both a CGA and an MDA
    // the MDA's frames count in mode 7 even while the CGA is unprogrammed.
    const VideoAdapter &main_adapter() const;
    // The colour adapter (CGA, EGA or VGA) if any, else the MDA.
    const VideoAdapter &colour_adapter() const;

  private:
    std::vector<VideoAdapter *> adapters() const;

    std::vector<uint8_t> ram_;
    uint64_t now_ns_ = 0;
};

// The service models, each one interrupt. They return false for a function
// they do not know, leaving the registers as they were.
bool bios_video_service(Pc &pc, CpuRegisters &regs);
bool bios_system_service(Pc &pc, CpuRegisters &regs);   // INT 15h
bool dos_multiplex_service(Pc &pc, CpuRegisters &regs); // INT 2Fh
bool dos_service(Pc &pc, CpuRegisters &regs);           // INT 21h

// The machines that can be built, by preset name.
const std::vector<std::string> &preset_list();

// The BIOS's start-up work on the video side: the equipment word and the
// mode set of the mode the machine starts in. Throws std::invalid_argument
// when the machine has no such mode.
void bios_power_on_video(Pc &pc, int start_mode);

} // namespace sim
