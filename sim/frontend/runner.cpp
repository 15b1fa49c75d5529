#include "sim/frontend/runner.h"

#include "host_backend.h"
#include "sim/file_output.h"
#include "sim/frontend/dump.h"
#include "sim/frontend/key_script.h"
#include "sim/machine.h"
#include "sim/monitor/monitor.h"

#if __has_include("sim/frontend/window.h")
#include "sim/frontend/window.h"
#define TAVIR_HAVE_WINDOW_API 1
#endif

#ifndef TAVIR_VERSION // given by the build from the project's version
#define TAVIR_VERSION "unknown"
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace frontend {
namespace {

constexpr int status_usage_error = 2;
constexpr int status_keys_ran_out = 3;
constexpr int status_program_fault = 4;

struct Options {
    sim::MachineOptions machine;
    bool keys_given = false;
    std::string key_text;
    std::string shot_path;
    std::string dump_path;
    std::string log_path;
    bool force_window = false;
    bool force_headless = false;
    bool help = false;
    bool version = false;
    bool smooth = false;
    sim::Phosphor phosphor = sim::Phosphor::Green;
    std::vector<std::string> program_words;
};

// A failure of the runner itself (bad option, unwritable file): exit status 2.
struct RunnerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string join(const std::vector<std::string> &names) {
    std::string out;
    for (const auto &name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// A number in decimal or, with 0x, hexadecimal, from 0 to limit.
long parse_number(const std::string &text, long limit, const std::string &what) {
    size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used, 0);
    } catch (const std::exception &) {
        used = 0;
    }
    if (text.empty() || used != text.size() || value < 0 || value > limit)
        throw RunnerError(what + ", not '" + text + "'");
    return value;
}

int parse_mode_number(const std::string &text) {
    return static_cast<int>(
        parse_number(text, 255, "--start-mode takes a BIOS mode number 0 to 255"));
}

sim::PlaneProbeAnswer parse_plane_probe(const std::string &text) {
    if (text == "normal")
        return sim::PlaneProbeAnswer::Normal;
    if (text == "carry-set")
        return sim::PlaneProbeAnswer::CarrySet;
    if (text == "bx-zero")
        return sim::PlaneProbeAnswer::BxZero;
    if (text == "bit5-clear")
        return sim::PlaneProbeAnswer::PortBit5Clear;
    throw RunnerError("--plane-probe takes normal, carry-set, bx-zero or bit5-clear, not '" + text +
                      "'");
}

sim::Phosphor parse_phosphor(const std::string &text) {
    if (text == "green")
        return sim::Phosphor::Green;
    if (text == "amber")
        return sim::Phosphor::Amber;
    if (text == "white")
        return sim::Phosphor::White;
    throw RunnerError("--phosphor takes green, amber or white, not '" + text + "'");
}

std::string read_text_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RunnerError("cannot read key file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Options parse_options(int argc, char **argv) {
    Options options;
    options.machine.preset = "";
    bool words_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (words_only || arg.rfind("--", 0) != 0) {
            options.program_words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            words_only = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        auto take_value = [&]() -> std::string {
            if (has_value)
                return value;
            if (i + 1 >= argc)
                throw RunnerError(name + " needs a value");
            return argv[++i];
        };
        auto no_value = [&]() {
            if (has_value)
                throw RunnerError(name + " takes no value");
        };
        if (name == "--machine")
            options.machine.preset = take_value();
        else if (name == "--start-mode")
            options.machine.start_mode = parse_mode_number(take_value());
        else if (name == "--keys") {
            options.key_text.append(" ").append(take_value());
            options.keys_given = true;
        } else if (name == "--key-file") {
            options.key_text.append(" ").append(read_text_file(take_value()));
            options.keys_given = true;
        } else if (name == "--shot")
            options.shot_path = take_value();
        else if (name == "--dump")
            options.dump_path = take_value();
        else if (name == "--log")
            options.log_path = take_value();
        else if (name == "--multiplex-answers") {
            options.machine.multiplex_answers = true;
            if (has_value)
                options.machine.multiplex_cx = static_cast<uint16_t>(
                    parse_number(value, 0xFFFF, "--multiplex-answers=CX takes CX 0 to FFFFh"));
        } else if (name == "--plane-probe")
            options.machine.plane_probe = parse_plane_probe(take_value());
        else if (name == "--port-37a")
            options.machine.plane_status_value = static_cast<int>(
                parse_number(take_value(), 0xFF, "--port-37a takes a byte 0 to 255"));
        else if (name == "--phosphor")
            options.phosphor = parse_phosphor(take_value());
        else if (name == "--window") {
            no_value();
            options.force_window = true;
        } else if (name == "--headless") {
            no_value();
            options.force_headless = true;
        } else if (name == "--smooth") {
            no_value();
            options.smooth = true;
        } else if (name == "--help") {
            no_value();
            options.help = true;
        } else if (name == "--version") {
            no_value();
            options.version = true;
        } else
            throw RunnerError("unknown option " + name + " (see --help)");
    }
    if (options.force_window && options.force_headless)
        throw RunnerError("--window and --headless exclude each other");
    return options;
}

void print_help(const ProgramInfo &program) {
    std::printf(
        "usage: %s [OPTIONS] [--] [WORDS...]\n"
        "Runs %s on a simulated PC. Words that are not options, and everything after --,\n"
        "are the program's own command line.\n\n"
        "options:\n"
        "  --machine NAME       the simulated PC (default %s): %s\n"
        "  --start-mode N       BIOS video mode at boot (default: 7 on mda, else 3)\n"
        "  --keys SCRIPT        key script, words separated by blanks (may repeat)\n"
        "  --key-file FILE      key script read from a file\n"
        "  --shot FILE.png      picture of every monitor, side by side, when the run ends\n"
        "  --dump FILE          JSON dump of the BIOS data bytes, CGA registers and video\n"
        "                       memory when the run ends\n"
        "  --log FILE           JSON list of the interrupts (int), port reads and writes\n"
        "                       (in, out) and memory writes outside the video memory of the\n"
        "                       whole run: ram_write into RAM (other than 0040:0065/66),\n"
        "                       open_bus_write where no memory answers (a video window the\n"
        "                       machine lacks); past 500000 events a last cut entry says\n"
        "                       how many were dropped\n"
        "  --multiplex-answers[=CX]\n"
        "                       a resident service answers INT 2Fh AX=12FFh with AX=0 and\n"
        "                       CX (default 1)\n"
        "  --plane-probe WHAT   plane hardware probe answer: normal, carry-set, bx-zero,\n"
        "                       bit5-clear\n"
        "  --port-37a BYTE      what port 37Ah reads where a device answers there\n"
        "  --phosphor COLOUR    the monochrome monitor's phosphor: green (default, the\n"
        "                       IBM 5151's), amber or white\n"
        "  --window, --headless force or refuse the SDL2 window (default: a window when no\n"
        "                       key script is given and a display is available)\n"
        "  --smooth             the window scales the picture smoothly to fill it, not in\n"
        "                       whole multiples of its scan lines\n"
        "  --help               this text\n"
        "  --version            the program's version\n\n"
        "key script words:\n"
        "  a single character stands for itself (5 a E)\n"
        "  0xNN                 one raw console byte\n"
        "  WORD*N               WORD repeated N times\n"
        "  shot:FILE.png        picture of the monitors when the program next waits for a key\n"
        "  dump:FILE            JSON dump when the program next waits for a key\n"
        "  named keys:          %s\n\n"
        "exit status: the program's own exit code; 3 when the key script runs out while the\n"
        "program waits for a key; 2 for a bad option, machine, key word or unwritable file.\n",
        program.name, program.name, program.default_machine,
        join(sim::Machine::preset_names()).c_str(), join(sim::named_key_list()).c_str());
}

// Refuses an output path that cannot be written before anything runs, so that
// a run never ends with half its results.
void check_writable(const std::string &path) {
    std::string probe = path + ".probe" + std::to_string(getpid());
    std::ofstream out(probe, std::ios::binary);
    bool ok = static_cast<bool>(out);
    out.close();
    std::remove(probe.c_str());
    if (!ok)
        throw RunnerError("cannot write " + path);
}

void write_shot(const sim::Machine &machine, const std::string &path, sim::Phosphor phosphor) {
    if (!sim::write_png(path, sim::side_by_side(sim::render_monitors(machine, phosphor))))
        throw RunnerError("cannot write " + path);
}

void write_dump(sim::Machine &machine, const std::string &path) {
    if (!sim::write_whole_file(path, dump_json(machine)))
        throw RunnerError("cannot write " + path);
}

void queue_script(sim::Machine &machine, const std::vector<ScriptItem> &items,
                  sim::Phosphor phosphor) {
    for (const ScriptItem &item : items) {
        switch (item.kind) {
        case ScriptItem::Kind::Bytes:
            machine.keyboard().push_bytes(item.bytes);
            break;
        case ScriptItem::Kind::Shot:
            machine.keyboard().push_action(
                [&machine, path = item.path, phosphor] { write_shot(machine, path, phosphor); });
            break;
        case ScriptItem::Kind::Dump:
            machine.keyboard().push_action(
                [&machine, path = item.path] { write_dump(machine, path); });
            break;
        }
    }
}

bool want_window(const Options &options) {
#ifdef TAVIR_HAVE_WINDOW_API
    if (options.force_headless)
        return false;
    if (options.force_window) {
        if (!window_available())
            throw RunnerError("no display to open a window on");
        return true;
    }
    return !options.keys_given && window_available();
#else
    if (options.force_window)
        throw RunnerError("this build has no window");
    return false;
#endif
}

// Runs the program; returns its exit status as the runner reports it.
int run_program(const ProgramInfo &program, sim::Machine &machine, const Options &options,
                bool windowed) {
    std::vector<std::string> words = {program.name};
    words.insert(words.end(), options.program_words.begin(), options.program_words.end());
    std::vector<char *> argv;
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    host::bind_machine(&machine);
    int status = 0;
    try {
        status = program.entry(static_cast<int>(words.size()), argv.data());
    } catch (const sim::ProgramExit &exit) {
        status = exit.code;
    } catch (const sim::KeysExhausted &) {
        std::fprintf(stderr, "%s: %s while the program waited for a key\n", program.name,
                     windowed ? "the window was closed" : "the key script ran out");
        status = status_keys_ran_out;
    } catch (const RunnerError &) {
        host::release_program_heap();
        host::bind_machine(nullptr);
        throw;
    } catch (const std::exception &fault) {
        std::fprintf(stderr, "%s: program fault: %s\n", program.name, fault.what());
        status = status_program_fault;
    }
    host::release_program_heap();
    host::bind_machine(nullptr);
    return status;
}

} // namespace

int run(const ProgramInfo &program, int argc, char **argv) {
    try {
        Options options = parse_options(argc, argv);
        if (options.help) {
            print_help(program);
            return 0;
        }
        if (options.version) {
            std::printf("%s %s\n", program.name, TAVIR_VERSION);
            return 0;
        }
        if (options.machine.preset.empty())
            options.machine.preset = program.default_machine;
        ScriptParse script = parse_key_script(options.key_text);
        if (!script.bad_word.empty())
            throw RunnerError("bad key word '" + script.bad_word + "': " + script.reason);

        std::vector<std::string> outputs;
        for (const auto &item : script.items)
            if (item.kind != ScriptItem::Kind::Bytes)
                outputs.push_back(item.path);
        for (const std::string *path : {&options.shot_path, &options.dump_path, &options.log_path})
            if (!path->empty())
                outputs.push_back(*path);
        for (const auto &path : outputs)
            check_writable(path);

        std::unique_ptr<sim::Machine> machine;
        try {
            machine = std::make_unique<sim::Machine>(options.machine);
        } catch (const std::invalid_argument &) {
            throw RunnerError("unknown machine '" + options.machine.preset +
                              "'; the machines are: " + join(sim::Machine::preset_names()));
        }
        queue_script(*machine, script.items, options.phosphor);
        bool windowed = want_window(options);
        machine->set_logging(!options.log_path.empty());
#ifdef TAVIR_HAVE_WINDOW_API
        if (windowed)
            attach_window(*machine, program.name, {options.smooth, options.phosphor});
#else
        (void)windowed;
#endif
        int status = run_program(program, *machine, options, windowed);
#ifdef TAVIR_HAVE_WINDOW_API
        if (windowed)
            detach_window();
#endif
        if (!options.shot_path.empty())
            write_shot(*machine, options.shot_path, options.phosphor);
        if (!options.dump_path.empty())
            write_dump(*machine, options.dump_path);
        if (!options.log_path.empty() &&
            !sim::write_whole_file(options.log_path, log_json(*machine)))
            throw RunnerError("cannot write " + options.log_path);
        return status;
    } catch (const RunnerError &error) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.what());
        return status_usage_error;
    }
}

} // namespace frontend
