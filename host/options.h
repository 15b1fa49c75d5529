// The command line of both runners: the options as they are read (the table
// of host/option_table.h says what each takes and sets), and the --help text.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/picture_shape.h"
#include "host/runner.h"
#include "host/script_engine.h"
#include "sim/display.h"
#include "sim/machine.h"

namespace frontend {

struct Options {
    sim::MachineOptions machine;
    bool keys_given = false;
    KeyScriptReader keys;
    std::vector<std::string> key_files;
    std::string shot_path;
    std::string dump_path;
    std::string log_path;
    std::string record_path;
    long key_interval_ms = kDefaultKeyIntervalMs; // before each key of the script
    PictureShape picture = PictureShape::Monitor; // of --shot, --record and the window's files
    bool force_window = false;
    bool force_headless = false;
    bool help = false;
    bool version = false;
    bool list_machines = false;
    bool no_config = false;
    // The CGA's monitor options came from the settings file only: a machine
    // without a CGA leaves them aside rather than refusing the run.
    bool cga_settings_only = false;
    bool monitor_given = false; // --monitor was given (on the command line, after settings)
    std::string output_dir; // the window's screenshots and recordings; "" for the current folder
    // --dos: the DOS executable the simulated 8088 runs instead of the
    // native program; its pace (--speed): a 4.77 MHz PC's in real time, or
    // as fast as the host can (the default without a window).
    std::string dos_path;
    enum class Speed { Default, Xt, Max } speed = Speed::Default;
    bool smooth = false;
    int scale = 1; // the window's first size, times the smallest that shows every dot
    sim::MonitorOptions monitors;
    std::string composite_option; // the first composite control given, if any
    std::vector<std::string> program_words;
};

// A failure of the runner itself (bad option, unwritable file): exit status 2.
struct RunnerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Machine names and every other enumerated value are taken in any case.
std::string lower_case(const std::string &text);

// "a, b, c".
std::string join(const std::vector<std::string> &names);

// The options of the command line; throws RunnerError for a bad one. --help
// and --version end the reading.
Options parse_options(int argc, char **argv);

std::string help_text(const ProgramInfo &program);

struct OptionSpec;
// An option's help as --help and the manual pages give it: what it does,
// its range and its default (the program's own machine for --machine).
std::string option_description(const OptionSpec &row, const ProgramInfo &program);

// An option of the CGA's composite monitor: --composite-card or one of the
// composite controls.
bool is_composite_option(const std::string &name);

} // namespace frontend
