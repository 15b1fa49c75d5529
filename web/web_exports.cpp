// The functions the page calls (web/page.js). Numbers stand for the enums:
// the page keeps the same order.
#include <emscripten.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "sim/presets.h"
#include "web/web_session.h"

namespace {

web::Session session;

template <typename Enum> Enum enum_in_range(int value, Enum last) {
    return static_cast<Enum>(std::clamp(value, 0, static_cast<int>(last)));
}

} // namespace

extern "C" {

// Runs a program to its end (the page calls it with ccall's async form: the
// key waits yield to the browser). `words` holds the command line, one word a
// line.
EMSCRIPTEN_KEEPALIVE int web_run(int program, const char *machine, const char *words) {
    web::RunRequest request;
    request.program = program == 1 ? web::Program::Monochart : web::Program::Tavir;
    request.machine = machine;
    std::istringstream lines(words);
    for (std::string word; std::getline(lines, word);)
        if (!word.empty())
            request.words.push_back(word);
    return session.run(request);
}

EMSCRIPTEN_KEEPALIVE void web_stop() {
    session.stop();
}

// A key press as the browser reports it, in frontend::HostKey's order;
// returns 1 when DOS delivers bytes for it.
EMSCRIPTEN_KEEPALIVE int web_push_key(int key, int character, int shift, int ctrl, int alt) {
    frontend::HostKeyPress press;
    press.key = enum_in_range(key, frontend::HostKey::F12);
    press.character = static_cast<char>(character);
    press.shift = shift != 0;
    press.ctrl = ctrl != 0;
    press.alt = alt != 0;
    return session.push_key(press) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_set_monitors(int cga, int phosphor, int card, double hue,
                                           double saturation, double contrast, double brightness) {
    sim::MonitorOptions monitors;
    monitors.cga = enum_in_range(cga, sim::CgaMonitor::Both);
    monitors.phosphor = enum_in_range(phosphor, sim::Phosphor::White);
    monitors.composite.style = enum_in_range(card, sim::composite::CgaCardStyle::New);
    monitors.composite.hue = std::clamp(hue, -180.0, 180.0);
    monitors.composite.saturation = std::clamp(saturation, 0.0, 4.0);
    monitors.composite.contrast = std::clamp(contrast, 0.0, 4.0);
    monitors.composite.brightness = std::clamp(brightness, -1.0, 1.0);
    session.set_monitors(monitors);
}

EMSCRIPTEN_KEEPALIVE void web_set_clock(int running) {
    session.set_clock_running(running != 0);
}

// 1: render every frame afresh even when nothing changed (the benchmark's
// measure of a frame's whole cost).
EMSCRIPTEN_KEEPALIVE void web_set_redraw_every_frame(int every) {
    session.set_redraw_every_frame(every != 0);
}

EMSCRIPTEN_KEEPALIVE const char *web_stderr_text() {
    return session.stderr_text().c_str();
}

EMSCRIPTEN_KEEPALIVE void web_draw_frame() {
    session.draw_frame();
}

// The machines, from the presets table: a line each, its name, a blank and 1
// when it has an MDA (monochart's adapter), else 0.
EMSCRIPTEN_KEEPALIVE const char *web_machines() {
    static const std::string lines = [] {
        std::string text;
        for (const sim::Preset &preset : sim::kPresets)
            text.append(preset.name).append(preset.mda ? " 1\n" : " 0\n");
        return text;
    }();
    return lines.c_str();
}

} // extern "C"
