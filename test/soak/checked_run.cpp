#include "soak/checked_run.h"

#include "simulated_backend.h"
#include "simulated_test_hooks.h"
#include "support/machine_fixture.h"
#include "program_data.h"
#include "unit/ui_test_helpers.h"

#include <cstdio>

int tavir_main(int argc, char **argv);

namespace soak {
namespace {

using testing_support::BoundMachine;

constexpr size_t max_faults_a_run = 8;

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The switches as a user may type them: any case, whole word.
bool is_switch(const std::string &word) {
    static const char *const switches[] = {"/CGA", "/CGA0", "/CGA1", "/CGA2", "/MDA"};
    std::string upper = word;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const char *name : switches)
        if (upper == name)
            return true;
    return false;
}

// The video memory the UI screen of a mode shows.
struct Window {
    uint16_t segment = 0;
    uint32_t size = 0;
};
Window ui_window(uint8_t mode) {
    switch (mode) {
    case 7:
        return {0xB000, 4000};
    case 5:
        return {0xB800, 0x4000};
    case 0x13:
        return {0xA000, 64000};
    default:
        return {};
    }
}

// Reads the log as it comes (and empties it, so that a long run keeps no
// more than a few keys' worth) and looks at the screen when the menu opens.
class Watcher {
  public:
    Watcher(BoundMachine &m, RunResult &result) : m_(m), result_(result) {}

    void fault(const std::string &text) {
        if (result_.faults.size() < max_faults_a_run)
            result_.faults.push_back(text);
    }

    void key_read() {
        if (++result_.keys_read % 16 == 0)
            scan_log();
    }

    void scan_log() {
        for (const sim::LogEvent &event : m_.machine().log()) {
            // Writes into an adapter window the machine lacks go nowhere
            // (open bus); a write into RAM outside the two BIOS bytes is the
            // program's fault.
            if (event.kind == sim::LogEvent::Kind::OpenBusWrite)
                continue;
            if (event.kind == sim::LogEvent::Kind::RamWrite) {
                fault("a write of " + hex(event.value, 2) + "h into RAM at " +
                      hex(event.address, 5) + "h");
                continue;
            }
            if (event.kind != sim::LogEvent::Kind::Interrupt || event.number != 0x10)
                continue;
            switch (sim::hi(event.in.ax)) {
            case 0x00:
                last_mode_set_ = sim::lo(event.in.ax);
                set_up_since_menu_ = true;
                break;
            case 0x01:
                last_shape_set_ = event.in.cx;
                shape_set_ = true;
                cursor_hidden_ |= (event.in.cx & 0x2000) != 0;
                break;
            case 0x03:
                last_shape_read_ = event.out.cx;
                break;
            }
        }
        m_.machine().clear_log();
    }

    void menu_opens() {
        scan_log();
        ++result_.menus_opened;
        uint8_t mode = m_.bda(0x49);
        // Where the BIOS refused the UI mode (a BIOS that reported mode 7 on
        // a colour card), the screen shows whatever the last mode left.
        bool mode_taken = mode == last_mode_set_;
        bool first = result_.menus_opened == 1;
        bool compare = !first && set_up_since_menu_ && fresh_mode_taken_ && mode_taken;
        set_up_since_menu_ = false;
        if (!first && !compare)
            return;
        Window window = ui_window(mode);
        std::vector<uint8_t> screen = m_.bytes_at(window.segment, 0, window.size);
        if (first) {
            fresh_mode_ = mode;
            fresh_screen_ = std::move(screen);
            fresh_mode_taken_ = mode_taken;
            return;
        }
        ++result_.screens_compared;
        compare_with_fresh(mode, screen);
    }

    void compare_with_fresh(uint8_t mode, const std::vector<uint8_t> &screen) {
        if (mode != fresh_mode_) {
            fault("the menu reopened in mode " + hex(mode, 2) + "h, not " + hex(fresh_mode_, 2) +
                  "h as at start");
            return;
        }
        size_t differing = 0, first = 0;
        for (size_t k = 0; k < screen.size(); ++k)
            if (screen[k] != fresh_screen_[k] && differing++ == 0)
                first = k;
        if (differing)
            fault("after a test screen the UI screen differs from a fresh start in " +
                  std::to_string(differing) + " bytes, first at offset " + hex(unsigned(first), 4) +
                  "h: " + hex(screen[first], 2) + "h, not " + hex(fresh_screen_[first], 2) + "h");
    }

    // What a normal exit must leave behind.
    void check_exit(const RunSetup &setup, int code, uint8_t reported_mode) {
        scan_log();
        std::string rejected;
        bool all_switches = true;
        for (const std::string &word : setup.words)
            if (all_switches && !is_switch(word)) {
                all_switches = false;
                rejected = word;
            }
        const std::string &err = m_.stderr_text();
        if (!all_switches) {
            if (code != 1)
                fault("exit code " + std::to_string(code) + " after an unrecognised word, not 1");
            if (err != "Unrecognised option: " + rejected + "\n")
                fault("the message for an unrecognised word is '" + err + "'");
            if (last_mode_set_ >= 0)
                fault("a mode was set before an unrecognised word ended the program");
            return;
        }
        if (code != 0)
            fault("exit code " + std::to_string(code) + " after the menu, not 0");
        if (!err.empty())
            fault("standard error holds '" + err + "' after a normal exit");
        uint8_t start = uint8_t(reported_mode & 0x7F);
        if (last_mode_set_ != start)
            fault("the last mode set at exit is " + hex(unsigned(last_mode_set_ & 0xFF), 2) +
                  "h, not the start mode " + hex(start, 2) + "h");
        else if (setup.report != StartReport::MonoOnColour && m_.bda(0x49) != start)
            fault("the mode at exit is " + hex(m_.bda(0x49), 2) + "h, not " + hex(start, 2) + "h");
        simulated::HeapCounts heap = simulated::heap_counts();
        if (heap.granted != heap.freed || simulated::outstanding_heap_blocks() != 0)
            fault("the program took " + std::to_string(heap.granted) + " heap blocks and gave " +
                  std::to_string(heap.freed) + " back");
        if (cursor_hidden_ && (!shape_set_ || last_shape_set_ != last_shape_read_))
            fault("the MDA cursor shape at exit is " + hex(last_shape_set_, 4) + "h, not " +
                  hex(last_shape_read_, 4) + "h as read at the last set-up");
    }

  private:
    BoundMachine &m_;
    RunResult &result_;
    bool set_up_since_menu_ = false;
    uint8_t fresh_mode_ = 0;
    bool fresh_mode_taken_ = false;
    std::vector<uint8_t> fresh_screen_;
    int last_mode_set_ = -1;
    bool cursor_hidden_ = false;
    bool shape_set_ = false;
    uint16_t last_shape_set_ = 0;
    uint16_t last_shape_read_ = 0;
};

} // namespace

unsigned long long port_read_bound(size_t key_count) {
    return 1000000ull + 20000ull * key_count;
}

bool machine_can_start(const sim::MachineOptions &options) {
    try {
        sim::Machine machine(options);
        return true;
    } catch (const std::invalid_argument &) {
        return false;
    }
}

RunResult checked_run(const RunSetup &setup) {
    RunResult result;
    simulated::restore_program_data();
    BoundMachine m(setup.machine);
    uint8_t mode = m.bda(0x49);
    if (setup.report == StartReport::KeptMemory)
        mode = uint8_t(mode | 0x80);
    else if (setup.report == StartReport::MonoOnColour)
        mode = 7;
    m.machine().write_memory(0x449, mode);
    m.machine().clear_log();

    Watcher watcher(m, result);
    // An observation point before each key: it counts the keys read and
    // keeps the log short.
    for (uint8_t key : setup.keys) {
        m.at_next_key_wait([&watcher] { watcher.key_read(); });
        m.keys({key});
    }
    simulated::reset_heap_counts();
    simulated::refuse_heap_requests(setup.refused_heap_requests);
    simulated::set_heap_observer([&watcher](simulated::HeapEvent event, void *) {
        if (event == simulated::HeapEvent::Request)
            watcher.menu_opens();
    });
    simulated::limit_port_reads(port_read_bound(setup.keys.size()));

    ui_test::CommandLine line(setup.words);
    int code = 0;
    try {
        code = tavir_main(line.argc(), line.argv());
        result.end = RunResult::End::Exit;
    } catch (const sim::ProgramExit &exit) {
        code = exit.code;
        result.end = exit.by_ctrl_c ? RunResult::End::CtrlC : RunResult::End::Exit;
    } catch (const sim::KeysExhausted &) {
        result.end = RunResult::End::KeysRanOut;
    } catch (const simulated::PortReadLimit &) {
        result.end = RunResult::End::PortReadLimit;
        watcher.fault("more than " + std::to_string(port_read_bound(setup.keys.size())) +
                      " port reads: the program polls a port that never changes");
    } catch (const std::exception &error) {
        result.end = RunResult::End::Fault;
        watcher.fault(std::string("program fault: ") + error.what());
    }
    simulated::set_heap_observer(nullptr);
    simulated::limit_port_reads(0);
    result.exit_code = code;
    if (result.end == RunResult::End::Exit)
        watcher.check_exit(setup, code, mode);
    else
        watcher.scan_log();
    simulated::reset_heap_counts();
    return result;
}

std::string describe(const RunSetup &setup) {
    static const char *const probes[] = {"normal", "carry-set", "bx-zero", "bit5-clear"};
    static const char *const reports[] = {"as set", "bit 7 set", "mode 7 reported"};
    const sim::MachineOptions &o = setup.machine;
    std::string text = "--machine " + o.preset + " --start-mode " + std::to_string(o.start_mode) +
                       " (" + reports[int(setup.report)] + ") --plane-probe " +
                       probes[int(o.plane_probe)];
    if (o.plane_status_value >= 0)
        text += " --port-37a " + std::to_string(o.plane_status_value);
    if (o.multiplex_answers)
        text += " --multiplex-answers=" + std::to_string(o.multiplex_cx);
    if (setup.refused_heap_requests)
        text += ", heap refuses " + std::to_string(setup.refused_heap_requests);
    text += ", words:";
    for (const std::string &word : setup.words) {
        text += " '";
        for (unsigned char c : word)
            text += (c < 0x20 || c >= 0x7F) ? "\\x" + hex(c, 2) : std::string(1, char(c));
        text += "'";
    }
    text += ", " + std::to_string(setup.keys.size()) + " keys";
    return text;
}

} // namespace soak
