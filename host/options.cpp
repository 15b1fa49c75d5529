#include "host/options.h"

#include <cctype>

#include "host/composite_controls.h"
#include "host/formatted.h"
#include "host/option_table.h"
#include "host/output_paths.h"
#include "host/settings_file.h"
#include "host/suggestion.h"
#include "host/window_commands.h"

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

// The value an option's row takes: from "--name=value" or the next word.
struct ValueReader {
    int argc;
    char **argv;
    int &i;
    const std::string &name;
    bool has_value;
    std::string value;

    // A value is never empty (but a key script may hold no keys), and the
    // next word is not taken for it when it is an option itself (a
    // forgotten value).
    void take(bool may_be_empty) {
        if (!has_value) {
            if (i + 1 >= argc)
                throw RunnerError(name + " needs a value");
            value = argv[++i];
            if (value.rfind("--", 0) == 0)
                throw RunnerError(name + " needs a value, not the option '" + shown(value) + "'");
        }
        if (value.empty() && !may_be_empty)
            throw RunnerError(name + " needs a value, not an empty word");
    }
};

std::vector<std::string> option_names() {
    std::vector<std::string> names;
    for (const OptionSpec &row : option_table())
        names.push_back(row.name);
    return names;
}

} // namespace

bool is_composite_option(const std::string &name) {
    return name == "--composite-card" || composite_control_for(name) != nullptr;
}

namespace {

const OptionSpec &known_option(const std::string &name) {
    const OptionSpec *row = find_option(name);
    if (!row)
        throw RunnerError("unknown option " + shown(name) + did_you_mean(name, option_names()) +
                          " (see --help)");
    return *row;
}

void apply_option(Options &options, const OptionSpec &row, const std::string &name,
                  const std::string &value, bool has_value) {
    if (row.kind == ValueKind::None && has_value)
        throw RunnerError(name + " takes no value");
    row.apply(options, name, value, has_value);
}

// Whether the command line, before any --, holds one of `names` (or a short
// spelling of it).
bool given_before_words(int argc, char **argv, std::initializer_list<const char *> names) {
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
        std::string word = argv[i];
        if (!long_option_for_short(word).empty())
            word = long_option_for_short(word);
        word = word.substr(0, word.find('='));
        for (const char *name : names)
            if (word == name)
                return true;
    }
    return false;
}

// The settings file's options, before the command line's. A run that asks
// only for --help, --version or the machines reads none.
void apply_settings(int argc, char **argv, Options &options) {
    if (given_before_words(argc, argv, {"--no-config", "--help", "--version", "--list-machines"}))
        return;
    std::string path = settings_path();
    for (const Setting &setting : read_settings(path)) {
        try {
            apply_option(options, known_option(setting.name), setting.name, setting.value,
                         setting.has_value);
        } catch (const RunnerError &error) {
            throw RunnerError(shown(path) + ", line " + std::to_string(setting.line) + ": " +
                              error.what());
        }
    }
    sim::composite::CompositeSettings defaults;
    options.cga_settings_only = options.monitor_given || !options.composite_option.empty() ||
                                options.monitors.composite.style != defaults.style;
    options.monitor_given = false;
    options.composite_option.clear();
}

} // namespace

Options parse_options(int argc, char **argv) {
    Options options;
    options.machine.preset = "";
    apply_settings(argc, argv, options);
    bool words_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!words_only && !long_option_for_short(arg).empty())
            arg = long_option_for_short(arg);
        if (words_only || arg.rfind("--", 0) != 0) {
            options.program_words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            words_only = true;
            continue;
        }
        std::string name = arg;
        ValueReader reader{argc, argv, i, name, false, ""};
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            reader.value = arg.substr(eq + 1);
            reader.has_value = true;
        }
        const OptionSpec &row = known_option(name);
        if (row.kind == ValueKind::Script || row.kind == ValueKind::Text)
            reader.take(row.kind == ValueKind::Script);
        apply_option(options, row, name, reader.value, reader.has_value);
        // What follows --help is never looked at: the text and the status
        // are the same whatever it is.
        if (row.ends_reading)
            return options;
    }
    if (options.force_window && options.force_headless)
        throw RunnerError("--window and --headless exclude each other");
    if (options.monitor_given || !options.composite_option.empty())
        options.cga_settings_only = false;

    return options;
}

namespace {

// `text` in lines of at most 80 columns, the first after `first` (padded to
// `indent` columns, or on a line of its own when longer), the others
// indented by `indent`.
std::string wrapped(const std::string &first, const std::string &text, size_t indent) {
    std::string lines, line = first;
    if (!line.empty() && line.size() + 1 > indent) {
        lines = line + "\n";
        line.clear();
    }
    line.resize(indent, ' ');
    bool fresh = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        if (!fresh && line.size() + 1 + word.size() > 80) {
            lines += line + "\n";
            line.assign(indent, ' ');
            fresh = true;
        }
        line += (fresh ? "" : " ") + word;
        fresh = false;
    }
    return lines + line + "\n";
}

std::string paragraph(const std::string &text) {
    return wrapped("", text, 0);
}

std::string value_shown(const OptionSpec &row) {
    if (row.value_word.empty())
        return "";
    return row.kind == ValueKind::Optional ? "[=" + row.value_word + "]" : " " + row.value_word;
}

std::string option_lines(const ProgramInfo &program) {
    std::string lines;
    for (const OptionSpec &row : option_table())
        lines += wrapped("  " + row.name + value_shown(row), option_description(row, program), 23);
    return lines;
}

std::string window_key_lines(const std::string &program) {
    std::string lines;
    for (const WindowKeyHelp &key : window_key_help())
        lines += wrapped(std::string("  ") + key.keys, window_key_does(key, program), 23);
    return lines;
}

// The steps of the composite controls, in lines of at most 80 columns.
std::string control_steps() {
    std::string text =
        "Screenshots and recordings go to the current folder, or to --output-dir. The "
        "composite controls move in steps:";
    for (const CompositeControl &c : composite_controls())
        text += std::string(" ") + c.name + " " + shown_value(c.step) + ",";
    text.back() = ';';
    text += " the title shows the control and its value.";
    return wrapped("", text, 0);
}

} // namespace

std::string option_description(const OptionSpec &row, const ProgramInfo &program) {
    std::string text = row.help;
    if (!row.range.empty())
        text += ": " + row.range;
    std::string default_text = row.default_text;
    if (default_text == "{machine}")
        default_text = program.default_machine;
    if (!default_text.empty())
        text += " (default " + default_text + ")";
    return text;
}

std::string help_text(const ProgramInfo &program) {
    return paragraph(formatted("usage: %s [OPTIONS] [--] [WORDS...]", program.name)) +
           paragraph(formatted("Runs %s on a simulated PC. Words that are not options, and "
                               "everything after --, are the program's own command line.",
                               program.name)) +
           "\n" + program.own_help + "\noptions:\n" + option_lines(program) +
           "\nthe window's own keys (never passed to the program; Ctrl+F1 lists them over the\n"
           "picture):\n" +
           window_key_lines(program.name) + control_steps() +
           paragraph("A restart ends the program and starts it again from power-on; on the next "
                     "preset the CGA's monitor options are dropped where it has no CGA. Closing "
                     "the window ends the run with status 3, SIGTERM or SIGINT with 128+N.") +
           "\nkey script words:\n" +
           wrapped("  C", "a single character stands for itself (5 a E)", 23) +
           wrapped("  0xNN", "one raw console byte", 23) +
           wrapped("  WORD*N", "WORD repeated N times", 23) +
           wrapped("  shot:FILE.png",
                   "picture of the monitors when the program next waits for a key", 23) +
           wrapped("  dump:FILE", "JSON dump when the program next waits for a key", 23) +
           wrapped("  wait:N",
                   formatted("when the program next waits for a key, N frames of the shown "
                             "adapter pass with no key (blinking shows in --record; in a window, "
                             "in real time); all waits together at most %ld frames",
                             max_script_wait_frames),
                   23) +
           wrapped("  named keys:", join(sim::named_key_list()), 23) +
           wrapped("  their aliases:", join(sim::named_key_aliases()) + " (any letter case)", 23) +
           wrapped("",
                   formatted("A script holds at most %ld keys in all, repeats counted, and %zu "
                             "bytes of text (every --keys and --key-file together), a word at "
                             "most %zu bytes; a key file is read no further than that. A file "
                             "name in a script holds no control byte. In a key file, # at the "
                             "start of a word makes the rest of its line a comment (0x23 is the "
                             "# key), and a refused word is named with its line.",
                             max_script_keys, max_script_bytes, max_word_bytes),
                   2) +
           "\n" +
           paragraph("Enumerated values (machine, monitor, card, phosphor, probe) take any letter "
                     "case. --monitor composite or both, and the composite controls, need a "
                     "machine with a CGA. Each output option may be given once. Nothing after "
                     "--help or --version is looked at.") +
           "\n" +
           paragraph("Settings kept from run to run: $XDG_CONFIG_HOME/tavir/tavir.conf "
                     "(~/.config/tavir/ without XDG_CONFIG_HOME), long options one a line, # "
                     "starting a comment, read before the command line, which has the last "
                     "word. It may hold " +
                     join(settable_option_names()) + ".") +
           "\n" +
           paragraph("Every output file is checked before the run: a folder is refused, a "
                     "character device (/dev/null) or a FIFO is written in place and never "
                     "replaced, and no file may be named for two outputs. The files appear "
                     "together when the run ends, all of them or none: a failed write (said with "
                     "its option, file and cause), exhausted memory, or SIGTERM, SIGHUP or "
                     "SIGINT (in the window too) leaves none of them and no temporary file; what "
                     "goes to standard output, a device or a FIFO is written first. A run whose "
                     "programs wrote to a video window no adapter answers ends with one line on "
                     "standard error naming the window and the count.") +
           "\n" +
           paragraph("Exit status: the program's own exit code (also after Ctrl+C, which is "
                     "reported on standard error); 3 when the key script runs out while the "
                     "program waits for a key; 4 for a program fault; 2 for a bad option, "
                     "machine, key word or unwritable file, when an output, standard output "
                     "included, cannot be written, when memory runs out, or when the program "
                     "waits for a key with neither a display nor a key script (without "
                     "--headless); 128+N when signal N (SIGTERM, SIGHUP, SIGINT) ends the run.");
}

} // namespace frontend
