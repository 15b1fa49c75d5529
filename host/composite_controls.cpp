#include "host/composite_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace frontend {
namespace {

using sim::composite::CompositeSettings;

constexpr CompositeControl kControls[] = {
    {"hue", "--composite-hue", "DEG", "degrees", "the composite monitor's hue turn", -180, 180, 5,
     &CompositeSettings::hue},
    {"saturation", "--composite-saturation", "GAIN", "a gain",
     "the composite monitor's colour gain", 0, 4, 0.1, &CompositeSettings::saturation},
    {"contrast", "--composite-contrast", "GAIN", "a gain", "the composite monitor's picture gain",
     0, 4, 0.1, &CompositeSettings::contrast},
    {"brightness", "--composite-brightness", "LEVEL", "a level",
     "the composite monitor's black level (white is 1)", -1, 1, 0.05,
     &CompositeSettings::brightness},
};

} // namespace

std::span<const CompositeControl> composite_controls() {
    return kControls;
}

const CompositeControl *composite_control_for(const std::string &option) {
    for (const CompositeControl &control : kControls)
        if (option == control.option)
            return &control;
    return nullptr;
}

double default_value(const CompositeControl &control) {
    return CompositeSettings{}.*control.member;
}

double stepped(const CompositeControl &control, double value, int steps) {
    // Counted in whole steps from the default, so that rounding never drifts;
    // a value off the grid (from the command line) goes to the grid point
    // next to it in the direction asked.
    double origin = default_value(control);
    double position = (value - origin) / control.step;
    double base = steps > 0 ? std::floor(position + 1e-9) : std::ceil(position - 1e-9);
    double result = origin + (base + steps) * control.step;
    result = std::clamp(result, control.low, control.high);
    return std::abs(result) < control.step / 1000 ? 0.0 : result;
}

std::string shown_value(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.')
        out.pop_back();
    return out == "-0" ? "0" : out;
}

} // namespace frontend
