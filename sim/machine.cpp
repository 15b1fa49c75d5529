// The machine as the platform back end and the tests see it: the CPU's side
// of the buses and the INT instruction, with every access logged.
#include "sim/machine.h"

#include "sim/pc.h"

namespace sim {

struct Machine::Impl {
    explicit Impl(const MachineOptions &options) : pc(options) {}
    Pc pc;
};

namespace {

// The BIOS data area bytes a program may write as the record of the mode
// control and colour select registers.
bool register_copy(uint32_t linear) {
    return linear == 0x465 || linear == 0x466;
}

bool run_service(Pc &pc, uint8_t number, CpuRegisters &regs) {
    switch (number) {
    case 0x10:
        return bios_video_service(pc, regs);
    case 0x15:
        return bios_system_service(pc, regs);
    case 0x21:
        return dos_service(pc, regs);
    case 0x2F:
        return dos_multiplex_service(pc, regs);
    default:
        return false;
    }
}

} // namespace

Machine::Machine(const MachineOptions &options) : impl_(std::make_unique<Impl>(options)) {
    bios_power_on_video(impl_->pc, options.start_mode);
    clear_log();
}

Machine::~Machine() = default;

std::vector<std::string> Machine::preset_names() {
    return preset_list();
}

// An unknown service leaves the registers exactly as they came. The event
// is logged when the call returns, after any port accesses the BIOS made, or
// as the program ends inside it.
void Machine::interrupt(uint8_t number, CpuRegisters &regs) {
    Pc &pc = impl_->pc;
    pc.spend(kServiceCallNs);
    LogEvent event{};
    event.kind = LogEvent::Kind::Interrupt;
    event.number = number;
    event.in = regs;
    event.interrupts_enabled = pc.interrupt_flag;
    CpuRegisters work = regs;
    try {
        event.known = run_service(pc, number, work);
    } catch (...) {
        event.out = regs;
        pc.record(event);
        throw;
    }
    if (event.known) {
        regs = work;
        regs.flags = uint16_t((regs.flags & ~0x0201) | (regs.carry ? 0x0001 : 0) |
                              (pc.interrupt_flag ? 0x0200 : 0));
    }
    event.out = regs;
    pc.record(event);
}

uint8_t Machine::port_in(uint16_t port) {
    return impl_->pc.port_in(port);
}
void Machine::port_out(uint16_t port, uint8_t value) {
    impl_->pc.port_out(port, value);
}
void Machine::set_interrupt_flag(bool enabled) {
    impl_->pc.interrupt_flag = enabled;
}
bool Machine::interrupt_flag() const {
    return impl_->pc.interrupt_flag;
}

uint8_t Machine::read_memory(uint32_t linear) {
    return impl_->pc.read_memory(linear);
}

void Machine::write_memory(uint32_t linear, uint8_t value) {
    Pc &pc = impl_->pc;
    linear &= kMemorySize - 1;
    if (pc.write_memory(linear, value) || register_copy(linear))
        return;
    LogEvent event{};
    event.kind = LogEvent::Kind::StrayMemoryWrite;
    event.address = linear;
    event.value = value;
    event.interrupts_enabled = pc.interrupt_flag;
    pc.record(event);
}

KeyboardQueue &Machine::keyboard() {
    return impl_->pc.keyboard;
}

const std::vector<LogEvent> &Machine::log() const {
    return impl_->pc.log;
}
void Machine::set_logging(bool enabled) {
    impl_->pc.logging = enabled;
}
void Machine::clear_log() {
    impl_->pc.log.clear();
}

const CgaState *Machine::cga() const {
    return impl_->pc.cga ? &impl_->pc.cga->state() : nullptr;
}
const MdaState *Machine::mda() const {
    return impl_->pc.mda ? &impl_->pc.mda->state() : nullptr;
}
const EgaVgaState *Machine::ega_vga() const {
    return impl_->pc.ega_vga ? &impl_->pc.ega_vga->state() : nullptr;
}

uint64_t Machine::frame_number() const {
    return impl_->pc.main_adapter().frames();
}

uint64_t Machine::colour_frame_number() const {
    return impl_->pc.colour_adapter().frames();
}

uint64_t Machine::mda_frame_number() const {
    return impl_->pc.mda ? impl_->pc.mda->frames() : colour_frame_number();
}

void Machine::advance_frames(uint32_t frames) {
    Pc &pc = impl_->pc;
    pc.spend(uint64_t(frames) * pc.main_adapter().timing().frame_ns());
}

const MachineOptions &Machine::options() const {
    return impl_->pc.options;
}

} // namespace sim
