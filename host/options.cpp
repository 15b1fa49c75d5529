#include "host/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/composite_controls.h"
#include "host/formatted.h"
#include "host/output_paths.h"
#include "host/window_commands.h"
#include "sim/monitor/colour_monitor.h"

namespace frontend {

std::string lower_case(const std::string &text) {
    std::string out;
    for (char c : text)
        out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string join(const std::vector<std::string> &names) {
    std::string out;
    for (const auto &name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

namespace {

// A number in decimal (no sign, blank or leading zero, so 010 is not taken
// for octal) or 0x and hexadecimal digits, from 0 to limit.
long parse_number(const std::string &text, long limit, const std::string &what) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    size_t first = hex ? 2 : 0;
    bool ok = !text.empty() && (hex || text == "0" || text[0] != '0');
    long value = 0;
    for (size_t k = first; ok && k < text.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(text[k]);
        ok = hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
        if (ok)
            value =
                value * (hex ? 16 : 10) + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
        ok = ok && value <= limit;
    }
    if (!ok)
        throw RunnerError(what + " (decimal, or 0x and hexadecimal digits), not '" + shown(text) +
                          "'");
    return value;
}

int parse_mode_number(const std::string &text) {
    return static_cast<int>(
        parse_number(text, 255, "--start-mode takes a BIOS mode number 0 to 255"));
}

sim::PlaneProbeAnswer parse_plane_probe(const std::string &given) {
    std::string text = lower_case(given);
    if (text == "normal")
        return sim::PlaneProbeAnswer::Normal;
    if (text == "carry-set")
        return sim::PlaneProbeAnswer::CarrySet;
    if (text == "bx-zero")
        return sim::PlaneProbeAnswer::BxZero;
    if (text == "bit5-clear")
        return sim::PlaneProbeAnswer::PortBit5Clear;
    throw RunnerError("--plane-probe takes normal, carry-set, bx-zero or bit5-clear, not '" +
                      shown(given) + "'");
}

// A decimal number (sign, digits, point; no exponent, no blanks) from low to
// high.
double parse_decimal(const std::string &text, double low, double high, const std::string &what) {
    double value = 0;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        value < low || value > high)
        throw RunnerError(what + ", not '" + shown(text) + "'");
    return value;
}

sim::CgaMonitor parse_monitor(const std::string &text) {
    sim::CgaMonitor monitor;
    if (!sim::parse_monitor_name(lower_case(text), monitor))
        throw RunnerError("--monitor takes rgbi, composite or both, not '" + shown(text) + "'");
    return monitor;
}

sim::composite::CgaCardStyle parse_card_style(const std::string &given) {
    std::string text = lower_case(given);
    if (text == "old")
        return sim::composite::CgaCardStyle::Old;
    if (text == "new")
        return sim::composite::CgaCardStyle::New;
    throw RunnerError("--composite-card takes old or new, not '" + shown(given) + "'");
}

void set_composite_option(const std::string &name, const std::string &value,
                          sim::composite::CompositeSettings &settings) {
    if (name == "--composite-card") {
        settings.style = parse_card_style(value);
        return;
    }
    const CompositeControl &c = *composite_control_for(name);
    settings.*c.member = parse_decimal(value, c.low, c.high,
                                       std::string(c.option) + " takes " + c.takes + " from " +
                                           shown_value(c.low) + " to " + shown_value(c.high));
}

// The window's size, as a whole multiple of the smallest that shows every dot.
constexpr int kLargestScale = 16;

int parse_scale(const std::string &text) {
    bool digits = !text.empty() && text.size() <= 2 && text[0] != '0' &&
                  std::all_of(text.begin(), text.end(),
                              [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    int scale = digits ? std::stoi(text) : 0;
    if (scale < 1 || scale > kLargestScale)
        throw RunnerError("--scale takes a whole number from 1 to " +
                          std::to_string(kLargestScale) + ", not '" + shown(text) + "'");
    return scale;
}

sim::Phosphor parse_phosphor(const std::string &given) {
    std::string text = lower_case(given);
    if (text == "green")
        return sim::Phosphor::Green;
    if (text == "amber")
        return sim::Phosphor::Amber;
    if (text == "white")
        return sim::Phosphor::White;
    throw RunnerError("--phosphor takes green, amber or white, not '" + shown(given) + "'");
}

// Why the key script is refused, as the one line the run ends with.
std::string refusal(const ScriptParse &script, const std::string &source) {
    std::string where = source;
    if (script.line > 0)
        where += ", line " + std::to_string(script.line);
    if (!where.empty())
        where += ": ";
    if (script.bad_word.empty())
        return where + script.reason;
    return where + "bad key word '" + shown(script.bad_word) + "': " + script.reason;
}

// A key file, device or pipe, read in pieces into the script and no further
// than the script's bounds: /dev/zero or an endless pipe is refused as soon
// as the script is over them. Returns what was read when it is not a regular
// file, for a restart, which cannot read it again.
std::optional<std::string> read_key_file(const std::string &path, KeyScriptReader &keys) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw RunnerError("cannot read key file " + shown(path) +
                          " (--key-file): " + std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        throw RunnerError("--key-file " + shown(path) + " is a folder, not a file");
    }
    std::optional<std::string> text;
    if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode))
        text.emplace();
    std::vector<char> buffer(64 * 1024);
    keys.begin_file_source();
    bool more = true;
    while (more) {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int error = errno;
            close(fd);
            throw RunnerError("cannot read key file " + shown(path) +
                              " (--key-file): " + std::strerror(error));
        }
        more = got > 0 && keys.feed(std::string_view(buffer.data(), size_t(got)));
        if (text && got > 0)
            text->append(buffer.data(), size_t(got));
    }
    close(fd);
    if (!keys.refused())
        keys.end_source();
    if (keys.refused())
        throw RunnerError(refusal(keys.result(), "--key-file " + shown(path)));
    return text;
}

} // namespace

bool is_composite_option(const std::string &name) {
    return name == "--composite-card" || composite_control_for(name) != nullptr;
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
        // A value is never empty (but a key script may hold no keys), and the
        // next word is not taken for it when it is an option itself (a
        // forgotten value).
        auto take_value = [&](bool may_be_empty = false) -> std::string {
            if (!has_value) {
                if (i + 1 >= argc)
                    throw RunnerError(name + " needs a value");
                value = argv[++i];
                if (value.rfind("--", 0) == 0)
                    throw RunnerError(name + " needs a value, not the option '" + shown(value) +
                                      "'");
            }
            if (value.empty() && !may_be_empty)
                throw RunnerError(name + " needs a value, not an empty word");
            return value;
        };
        auto no_value = [&]() {
            if (has_value)
                throw RunnerError(name + " takes no value");
        };
        // An output named twice would lose the first name silently.
        auto take_output = [&](std::string &path) {
            if (!path.empty())
                throw RunnerError(name + " is given twice, for " + shown(path) + " and " +
                                  shown(take_value()));
            path = take_value();
        };
        if (name == "--help" || name == "--version") {
            // What follows is never looked at: the text and the status are
            // the same whatever it is.
            no_value();
            (name == "--help" ? options.help : options.version) = true;
            return options;
        }
        if (name == "--machine")
            options.machine.preset = take_value();
        else if (name == "--start-mode")
            options.machine.start_mode = parse_mode_number(take_value());
        else if (name == "--keys") {
            const std::string &text = take_value(true);
            if (!options.keys.feed(text) || !options.keys.end_source())
                throw RunnerError(refusal(options.keys.result(), ""));
            options.keys_given = true;
        } else if (name == "--key-file") {
            options.key_files.push_back(take_value());
            options.key_file_texts.push_back(read_key_file(options.key_files.back(), options.keys));
            options.keys_given = true;
        } else if (name == "--shot")
            take_output(options.shot_path);
        else if (name == "--dump")
            take_output(options.dump_path);
        else if (name == "--log")
            take_output(options.log_path);
        else if (name == "--record")
            take_output(options.record_path);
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
        else if (name == "--monitor")
            options.monitors.cga = parse_monitor(take_value());
        else if (is_composite_option(name)) {
            set_composite_option(name, take_value(), options.monitors.composite);
            if (options.composite_option.empty())
                options.composite_option = name;
        } else if (name == "--phosphor")
            options.monitors.phosphor = parse_phosphor(take_value());
        else if (name == "--window") {
            no_value();
            options.force_window = true;
        } else if (name == "--headless") {
            no_value();
            options.force_headless = true;
        } else if (name == "--smooth") {
            no_value();
            options.smooth = true;
        } else if (name == "--scale")
            options.scale = parse_scale(take_value());
        else
            throw RunnerError("unknown option " + shown(name) + " (see --help)");
    }
    if (options.force_window && options.force_headless)
        throw RunnerError("--window and --headless exclude each other");

    return options;
}

namespace {

std::string window_key_lines() {
    std::string lines;
    for (const WindowKeyHelp &key : window_key_help())
        lines += formatted("  %-20s %s\n", key.keys, key.does);
    return lines;
}

// The steps of the composite controls, in lines of at most 80 columns.
std::string control_steps() {
    std::string text =
        "Screenshots go to the current folder. The composite controls move in steps:";
    for (const CompositeControl &c : composite_controls())
        text += std::string(" ") + c.name + " " + shown_value(c.step) + ",";
    text.back() = ';';
    text += " the title shows the control and its value.";
    std::string lines, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > 80) {
            lines += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return lines + line + "\n";
}

} // namespace

std::string help_text(const ProgramInfo &program) {
    return formatted(
        "usage: %s [OPTIONS] [--] [WORDS...]\n"
        "Runs %s on a simulated PC. Words that are not options, and everything after --,\n"
        "are the program's own command line.\n\n"
        "options:\n"
        "  --machine NAME       the simulated PC (default %s): %s\n"
        "  --start-mode N       BIOS video mode at boot (default: 7 on mda, else 3)\n"
        "  --keys SCRIPT        key script, words separated by blanks (may repeat)\n"
        "  --key-file FILE      key script read from a file, device or pipe (may repeat)\n"
        "  --shot FILE.png      picture of every monitor, side by side, when the run ends\n"
        "  --record FILE.gif    animated GIF of the same picture, one frame for each frame\n"
        "                       of the shown adapter (its own rate: 60, 70 or 50 Hz) from\n"
        "                       power-on to the end of the run; equal frames are merged\n"
        "  --monitor KIND       the CGA's monitor: rgbi (default), composite (NTSC, on the\n"
        "                       RCA jack) or both side by side; other adapters keep theirs\n"
        "  --composite-card old|new      the CGA board's composite luminance (default old)\n"
        "%s"
        "  --dump FILE          JSON dump of the BIOS data bytes, CGA registers and video\n"
        "                       memory when the run ends (FILE - is standard output)\n"
        "  --log FILE           JSON list (FILE - is standard output) of the interrupts\n"
        "                       (int), port reads and writes\n"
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
        "  --scale N            the window opens N times (1 to 16) the smallest size that\n"
        "                       shows every dot, each scan line drawn as often (default 1;\n"
        "                       a size larger than the desktop is brought down to fit)\n"
        "  --help               this text\n"
        "  --version            the program's version\n\n"
        "the window's own keys (never passed to the program; Ctrl+F1 lists them over the\n"
        "picture):\n"
        "%s"
        "%s"
        "A restart ends the program and starts it again from power-on; on the next\n"
        "preset the CGA's monitor options are dropped where it has no CGA. Closing the\n"
        "window ends the run with status 3, SIGTERM or SIGINT with 128+N.\n\n"
        "key script words:\n"
        "  a single character stands for itself (5 a E)\n"
        "  0xNN                 one raw console byte\n"
        "  WORD*N               WORD repeated N times\n"
        "  shot:FILE.png        picture of the monitors when the program next waits for a key\n"
        "  dump:FILE            JSON dump when the program next waits for a key\n"
        "  wait:N               when the program next waits for a key, N frames of the\n"
        "                       shown adapter pass with no key (blinking shows in\n"
        "                       --record; in a window, in real time); all waits\n"
        "                       together at most %ld frames\n"
        "  named keys:          %s\n"
        "  a script holds at most %ld keys in all, repeats counted, and %zu bytes of text\n"
        "  (every --keys and --key-file together), a word at most %zu bytes; a key file\n"
        "  is read no further than that. A file name in a script holds no control byte.\n"
        "  In a key file, # at the start of a word makes the rest of its line a comment\n"
        "  (0x23 is the # key), and a refused word is named with its line.\n\n"
        "enumerated values (machine, monitor, card, phosphor, probe) take any letter case.\n"
        "--monitor composite or both, and the composite controls, need a machine with a\n"
        "CGA. Each output option may be given once. Nothing after --help or --version is\n"
        "looked at.\n\n"
        "every output file is checked before the run: a folder is refused, a character\n"
        "device (/dev/null) or a FIFO is written in place and never replaced, and no file\n"
        "may be named for two outputs. The files appear together when the run ends, all\n"
        "of them or none: a failed write (said with its option, file and cause),\n"
        "exhausted memory, or SIGTERM, SIGHUP or SIGINT (in the window too) leaves none\n"
        "of them and no temporary file; what goes to standard output, a device or a FIFO is\n"
        "written first. A run whose programs wrote to a video window no adapter answers\n"
        "ends with one line on standard error naming the window and the count.\n\n"
        "exit status: the program's own exit code (also after Ctrl+C, which is reported on\n"
        "standard error); 3 when the key script runs out while the program waits for a key;\n"
        "4 for a program fault; 2 for a bad option, machine, key word or unwritable file,\n"
        "when an output, standard output included, cannot be written, when memory runs\n"
        "out, or when the program waits for a key with neither a display nor a key script\n"
        "(without --headless); 128+N when signal N (SIGTERM, SIGHUP, SIGINT) ends the run.\n",
        program.name, program.name, program.default_machine,
        join(sim::Machine::preset_names()).c_str(), composite_help_lines().c_str(),
        window_key_lines().c_str(), control_steps().c_str(), max_script_wait_frames,
        join(sim::named_key_list()).c_str(), max_script_keys, max_script_bytes, max_word_bytes);
}

} // namespace frontend
