// The composite monitor's knobs, declared once: the option that sets each,
// its range, and the step the window's keys turn it by. The command line,
// --help and the window all read this table, so that they cannot disagree;
// the defaults are those of sim::composite::CompositeSettings.
#pragma once

#include <span>
#include <string>

#include "sim/monitor/composite/cga_composite.h"

namespace frontend {

struct CompositeControl {
    const char *name;       // "hue", as the window's title names it
    const char *option;     // "--composite-hue"
    const char *value_word; // "DEG", --help's name for the value
    const char *takes;      // "degrees", for the error message: "takes degrees from -180 to 180"
    const char *meaning;    // "the composite monitor's hue turn", for --help and the manual
    double low, high;       // the range the option and the keys keep to
    double step;            // one press of the window's lower / raise key
    double sim::composite::CompositeSettings::*member;
};

// Hue, saturation, contrast, brightness: the order the window's key steps through.
std::span<const CompositeControl> composite_controls();

// The control an option names, or null.
const CompositeControl *composite_control_for(const std::string &option);

// The value at power-on, as sim::composite::CompositeSettings holds it.
double default_value(const CompositeControl &control);

// `value` moved by `steps` steps, kept in range and on the step's grid
// (so that ten steps of 0.1 come back to exactly 1).
double stepped(const CompositeControl &control, double value, int steps);

// A value as --help and the title write it: "-180", "0.5", "1".
std::string shown_value(double value);

} // namespace frontend
