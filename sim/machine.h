// The simulated PC: memory with the BIOS data area, the port bus, the BIOS
// and DOS services reached by INT, the installed display adapters, a keyboard
// queue and an observation log. Built from a named preset.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/adapter_state.h"
#include "sim/cpu_registers.h"

namespace sim {

// How the INT 15h AX=06FFh / port 37Ah probe of the plane hardware answers.
enum class PlaneProbeAnswer {
    Normal,       // what the preset's hardware answers
    CarrySet,     // BX not 0 but carry set
    BxZero,       // carry clear but BX 0
    PortBit5Clear // INT 15h succeeds but port 37Ah reads with bit 5 clear (1Fh)
};

struct MachineOptions {
    std::string preset = "cga";     // cga, mda, cga+mda, ega, vga, cga-planes
    int start_mode = -1;            // -1: the mode the preset's BIOS leaves at boot
    bool multiplex_answers = false; // INT 2Fh AX=12FFh answers AX=0000h and CX = multiplex_cx
    uint16_t multiplex_cx = 0x0001;
    PlaneProbeAnswer plane_probe = PlaneProbeAnswer::Normal;
    // What port 37Ah reads, where a device answers there (the plane hardware,
    // or the stand-in of PortBit5Clear); -1: 20h on the plane hardware, 1Fh
    // for the stand-in.
    int plane_status_value = -1;
};

// Thrown out of a service call when the program ends: INT 21h AH=4Ch, or
// Ctrl+C read at INT 21h AH=08h.
struct ProgramExit {
    int code;
    bool by_ctrl_c;
};

// Thrown when the program waits for a key and nothing more will come.
struct KeysExhausted {};

struct LogEvent {
    enum class Kind { Interrupt, PortRead, PortWrite, StrayMemoryWrite };
    Kind kind;
    uint8_t number = 0;   // interrupt number
    CpuRegisters in, out; // interrupt registers
    uint16_t port = 0;
    uint8_t value = 0; // port value or memory value
    bool interrupts_enabled = true;
    uint32_t address = 0; // linear address of a stray memory write
    bool known = true;    // interrupt: whether the machine knew the service
};

// The DOS console's input: bytes as INT 21h AH=08h delivers them, and actions
// (screenshots, dumps) that run when the program next waits for a key.
class KeyboardQueue {
  public:
    void push_byte(uint8_t byte);
    void push_bytes(const std::vector<uint8_t> &bytes);
    void push_action(std::function<void()> action);
    bool empty() const;
    // Runs pending actions, then returns the next byte; if none is queued,
    // calls the wait hook (which may push more) and throws KeysExhausted when
    // it pushed nothing.
    uint8_t next_byte();
    // Called when the queue is empty at a key read; returns after pushing keys,
    // or without pushing anything to end the run.
    std::function<void()> wait_hook;

  private:
    struct Item {
        bool is_action;
        uint8_t byte;
        std::function<void()> action;
    };
    std::vector<Item> items_;
    size_t head_ = 0;
};

// The bytes DOS delivers for a named key (Up, Esc, F1, Alt+B, Ctrl+C, Enter
// ...). Enter is 0Dh, as DOS reads it. Empty when the name is unknown.
std::vector<uint8_t> named_key_bytes(const std::string &name);
std::vector<std::string> named_key_list();

class Machine {
  public:
    explicit Machine(const MachineOptions &options); // std::invalid_argument on a bad preset
    ~Machine();
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    static std::vector<std::string> preset_names();

    // The CPU side, as the platform back end uses it.
    void interrupt(uint8_t number, CpuRegisters &regs);
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t value);
    void set_interrupt_flag(bool enabled);
    bool interrupt_flag() const;
    uint8_t read_memory(uint32_t linear);
    void write_memory(uint32_t linear, uint8_t value);

    KeyboardQueue &keyboard();

    const std::vector<LogEvent> &log() const;
    void clear_log();
    // Whether events are kept (on at power-on); off for long interactive runs
    // where nobody reads the log.
    void set_logging(bool enabled);

    // Installed adapters; null where the preset has none.
    const CgaState *cga() const;
    const MdaState *mda() const;
    const EgaVgaState *ega_vga() const;

    // Time, counted from power-on in frames of the adapter that shows the
    // current mode (0449h): the frame counters drive blinking and the
    // vertical-retrace bit. Time advances with every port access and service
    // call.
    uint64_t frame_number() const;
    // Each monitor's own frames, which time its blinking: the colour
    // adapter's (60 or 70 Hz) and the MDA's (about 50 Hz). Where the machine
    // lacks one, the other's.
    uint64_t colour_frame_number() const;
    uint64_t mda_frame_number() const;
    // Advances time by frames of frame_number()'s adapter (used while the
    // program is idle at a key wait).
    void advance_frames(uint32_t frames);

    const MachineOptions &options() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sim
