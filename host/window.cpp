// The SDL2 window of the host front end.
#include "host/window.h"
#include "host/run_outputs.h"

#include <cstring>

#include "sim/display.h"
#include "sim/keyboard/scan_codes.h"
#include <string>

#ifdef TAVIR_HAVE_SDL2
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "host/sdl_library.h"
#include "host/window_commands.h"
#include "host/window_layout.h"
#include "host/window_recording.h"
#include "host/window_title.h"
#include "sim/monitor/monitor.h"
#endif

namespace frontend {

// ---------------------------------------------------------------------------
// Keys as DOS delivers them (US keyboard layout).

namespace {

namespace scan = sim::scan_code;

char shifted(char c) {
    static const char plain[] = "`1234567890-=[]\\;',./";
    static const char shift[] = "~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (const char *at = std::strchr(plain, c); at && c)
        return shift[at - plain];
    return c;
}

std::vector<uint8_t> extended(uint8_t scan) {
    return {0x00, scan};
}

std::vector<uint8_t> function_key(int n, const HostKeyPress &p) {
    scan::Modifier m = p.alt     ? scan::Modifier::Alt
                       : p.ctrl  ? scan::Modifier::Ctrl
                       : p.shift ? scan::Modifier::Shift
                                 : scan::Modifier::None;
    return extended(scan::function_key(n, m));
}

std::vector<uint8_t> character_key(const HostKeyPress &p) {
    char c = p.character;
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    bool letter = c >= 'a' && c <= 'z';
    if (p.alt) {
        if (letter)
            return extended(scan::letter_key(c));
        if (uint8_t digit = scan::alt_digit_key(c))
            return extended(digit);
        return {};
    }
    if (p.ctrl)
        return letter ? std::vector<uint8_t>{static_cast<uint8_t>(c - 'a' + 1)}
                      : std::vector<uint8_t>{};
    if (c < 0x20 || c > 0x7E)
        return {};
    return {static_cast<uint8_t>(p.shift ? shifted(c) : c)};
}

} // namespace

std::vector<uint8_t> console_bytes(const HostKeyPress &p) {
    switch (p.key) {
    case HostKey::Character:
        return character_key(p);
    case HostKey::Enter:
        return {0x0D};
    case HostKey::Escape:
        return {0x1B};
    case HostKey::Backspace:
        return {0x08};
    case HostKey::Tab:
        return p.shift ? extended(scan::kShiftTab) : std::vector<uint8_t>{0x09};
    case HostKey::Up:
        return extended(scan::kUp);
    case HostKey::Down:
        return extended(scan::kDown);
    case HostKey::Left:
        return extended(scan::kLeft);
    case HostKey::Right:
        return extended(scan::kRight);
    case HostKey::Home:
        return extended(scan::kHome);
    case HostKey::End:
        return extended(scan::kEnd);
    case HostKey::PageUp:
        return extended(scan::kPgUp);
    case HostKey::PageDown:
        return extended(scan::kPgDn);
    case HostKey::Insert:
        return extended(scan::kIns);
    case HostKey::Delete:
        return extended(scan::kDel);
    default:
        break;
    }
    int n = static_cast<int>(p.key) - static_cast<int>(HostKey::F1) + 1;
    return function_key(n, p);
}

#ifdef TAVIR_HAVE_SDL2

// ---------------------------------------------------------------------------
// The window.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The display libraries SDL loads (D-Bus, the X11 drivers) keep allocations
// for the life of the process, which a sanitizer build would report as leaks
// at exit: those made while the window runs are not ours to check.
void ignore_display_library_leaks() {
#if defined(__SANITIZE_ADDRESS__)
    static bool ignoring = false;
    if (!ignoring)
        __lsan_disable();
    ignoring = true;
#endif
}

// The SDL functions; only called once sdl_library() has loaded them.
const SdlLibrary &sdl() {
    return *sdl_library();
}

constexpr int kInitialHeight = 540; // each monitor 720x540 at first

// The window's width for `monitors` 4:3 screens side by side at `height`.
int width_for(int monitors, int height) {
    monitors = std::max(1, monitors);
    return monitors * static_cast<int>(height * sim::kMonitorAspect) + (monitors - 1) * kMonitorGap;
}
constexpr uint32_t kFrameMs = 1000 / 60;

// Stops SDL's video, and SDL itself when nothing else of it runs, so that
// its helpers (the D-Bus connection) are given back too.
void stop_video() {
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (sdl().SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        sdl().SDL_Quit();
}

// A texture kept from frame to frame, made again when its size changes.
struct SizedTexture {
    SDL_Texture *texture = nullptr;
    int width = 0, height = 0;
};

struct Window {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    std::vector<SizedTexture> pictures;    // each monitor's picture as rendered
    std::vector<SizedTexture> scaled;      // the same, rows repeated to the window's scale
    std::vector<sim::IndexedFrame> frames; // kept from frame to frame, as the pictures
    std::vector<sim::Picture> shown;
    bool closed = false;
    std::string program;
    WindowOptions options; // options.monitors.cga follows the monitor key
    std::string title;

    Window() { video_started = sdl_library() && sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    ~Window() { close(); }

    // Gives everything back to SDL; the key waits then find the window closed.
    void close() {
        closed = true;
        for (auto *list : {&pictures, &scaled})
            for (SizedTexture &t : *list)
                if (t.texture)
                    sdl().SDL_DestroyTexture(t.texture);
        pictures.clear();
        scaled.clear();
        if (renderer)
            sdl().SDL_DestroyRenderer(renderer);
        if (window)
            sdl().SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        if (video_started)
            stop_video();
        video_started = false;
    }

    bool video_started = false;
};

std::shared_ptr<Window> g_window;

// The host key of an SDL key event, or false when DOS has no use for it.
bool host_key(const SDL_Keysym &sym, HostKeyPress &press) {
    SDL_Keymod mod = static_cast<SDL_Keymod>(sym.mod);
    press.shift = mod & KMOD_SHIFT;
    press.ctrl = mod & KMOD_CTRL;
    press.alt = mod & KMOD_ALT;
    SDL_Keycode k = sym.sym;
    bool num_lock = mod & KMOD_NUM;
    struct Named {
        SDL_Keycode code;
        HostKey key;
    };
    static const Named named[] = {{SDLK_RETURN, HostKey::Enter},
                                  {SDLK_KP_ENTER, HostKey::Enter},
                                  {SDLK_ESCAPE, HostKey::Escape},
                                  {SDLK_BACKSPACE, HostKey::Backspace},
                                  {SDLK_TAB, HostKey::Tab},
                                  {SDLK_UP, HostKey::Up},
                                  {SDLK_DOWN, HostKey::Down},
                                  {SDLK_LEFT, HostKey::Left},
                                  {SDLK_RIGHT, HostKey::Right},
                                  {SDLK_HOME, HostKey::Home},
                                  {SDLK_END, HostKey::End},
                                  {SDLK_PAGEUP, HostKey::PageUp},
                                  {SDLK_PAGEDOWN, HostKey::PageDown},
                                  {SDLK_INSERT, HostKey::Insert},
                                  {SDLK_DELETE, HostKey::Delete},
                                  {SDLK_F1, HostKey::F1},
                                  {SDLK_F2, HostKey::F2},
                                  {SDLK_F3, HostKey::F3},
                                  {SDLK_F4, HostKey::F4},
                                  {SDLK_F5, HostKey::F5},
                                  {SDLK_F6, HostKey::F6},
                                  {SDLK_F7, HostKey::F7},
                                  {SDLK_F8, HostKey::F8},
                                  {SDLK_F9, HostKey::F9},
                                  {SDLK_F10, HostKey::F10},
                                  {SDLK_F11, HostKey::F11},
                                  {SDLK_F12, HostKey::F12}};
    for (const Named &n : named)
        if (n.code == k) {
            press.key = n.key;
            return true;
        }
    // The keypad: digits with Num Lock on, the cursor keys with it off.
    static const SDL_Keycode pad[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                        SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    static const HostKey pad_keys[10] = {
        HostKey::Insert,    HostKey::End,   HostKey::Down, HostKey::PageDown, HostKey::Left,
        HostKey::Character, HostKey::Right, HostKey::Home, HostKey::Up,       HostKey::PageUp};
    for (int d = 0; d < 10; ++d) {
        if (k != pad[d])
            continue;
        if (num_lock) {
            press.key = HostKey::Character;
            press.character = static_cast<char>('0' + d);
            press.shift = false;
            return true;
        }
        press.key = pad_keys[d];
        return d != 5; // the centre key has no cursor meaning
    }
    if (k == SDLK_KP_PERIOD) {
        press.key = num_lock ? HostKey::Character : HostKey::Delete;
        press.character = '.';
        return true;
    }
    static const std::pair<SDL_Keycode, char> pad_signs[] = {
        {SDLK_KP_PLUS, '+'}, {SDLK_KP_MINUS, '-'}, {SDLK_KP_MULTIPLY, '*'}, {SDLK_KP_DIVIDE, '/'}};
    for (auto [code, c] : pad_signs)
        if (k == code) {
            press.key = HostKey::Character;
            press.character = c;
            press.shift = false;
            return true;
        }
    if (k >= 0x20 && k <= 0x7E) {
        press.key = HostKey::Character;
        press.character = static_cast<char>(k);
        // Caps Lock turns the letters, not the other keys.
        if ((mod & KMOD_CAPS) && k >= 'a' && k <= 'z')
            press.shift = !press.shift;
        return true;
    }
    return false;
}

SDL_Texture *texture_for(Window &w, std::vector<SizedTexture> &list, size_t i, int width,
                         int height, int access, SDL_ScaleMode scale_mode) {
    if (list.size() <= i)
        list.resize(i + 1);
    SizedTexture &t = list[i];
    if (!t.texture || t.width != width || t.height != height) {
        if (t.texture)
            sdl().SDL_DestroyTexture(t.texture);
        t.texture =
            sdl().SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB24, access, width, height);
        t.width = width;
        t.height = height;
        if (t.texture)
            sdl().SDL_SetTextureScaleMode(t.texture, scale_mode);
    }
    return t.texture;
}

// Draws one picture into its screen rectangle. At a whole row scale the rows
// are first repeated that many times (nearest neighbour), so every scan line
// gets the same height, and only the width is then filtered to 4:3.
void draw_picture(Window &w, size_t i, const sim::Picture &p, const MonitorPlacement &place) {
    bool sharp = place.row_scale > 0 && sdl().SDL_RenderTargetSupported(w.renderer);
    SDL_Texture *picture =
        texture_for(w, w.pictures, i, p.width, p.height, SDL_TEXTUREACCESS_STREAMING,
                    sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (!picture)
        return;
    sdl().SDL_UpdateTexture(picture, nullptr, p.rgb.data(), p.width * 3);
    SDL_Rect dst{place.screen.x, place.screen.y, place.screen.w, place.screen.h};
    if (sharp) {
        int k = place.row_scale;
        SDL_Texture *rows = texture_for(w, w.scaled, i, p.width * k, p.height * k,
                                        SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
        if (rows && sdl().SDL_SetRenderTarget(w.renderer, rows) == 0) {
            sdl().SDL_RenderCopy(w.renderer, picture, nullptr, nullptr);
            sdl().SDL_SetRenderTarget(w.renderer, nullptr);
            sdl().SDL_RenderCopy(w.renderer, rows, nullptr, &dst);
            return;
        }
    }
    sdl().SDL_RenderCopy(w.renderer, picture, nullptr, &dst);
}

// Draws every monitor on its 4:3 screen, side by side and centred.
void present(Window &w, const sim::Machine &machine) {
    sim::render_monitors(machine, w.options.monitors, w.frames, w.shown);
    const std::vector<sim::Picture> &pictures = w.shown;
    int out_w = 0, out_h = 0;
    sdl().SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h);
    sdl().SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    sdl().SDL_RenderClear(w.renderer);
    std::vector<PictureSize> sizes;
    for (const sim::Picture &p : pictures)
        sizes.push_back({p.width, p.height});
    std::vector<MonitorPlacement> places = place_monitors(out_w, out_h, sizes, w.options.smooth);
    for (size_t i = 0; i < places.size(); ++i)
        draw_picture(w, i, pictures[i], places[i]);
    sdl().SDL_RenderPresent(w.renderer);
}

void update_title(Window &w, sim::Machine &machine) {
    std::string title = format_title(w.program, screen_facts(machine, w.options.monitors.cga));
    if (title != w.title) {
        sdl().SDL_SetWindowTitle(w.window, title.c_str());
        w.title = title;
    }
}

// Writes what the monitors show now, as --shot would, to a numbered file in
// the current folder.
void take_screenshot(const Window &w, const sim::Machine &machine) {
    std::string name = next_screenshot_name(
        w.program, [](const std::string &path) { return access(path.c_str(), F_OK) == 0; });
    std::error_code error;
    std::string shown = std::filesystem::absolute(name, error).string();
    std::string png, cause = "out of memory";
    if (sim::png_bytes(sim::side_by_side(sim::render_monitors(machine, w.options.monitors)), png))
        cause = write_file_whole(name, png);
    if (cause.empty())
        std::fprintf(stderr, "%s: screenshot written to %s\n", w.program.c_str(), shown.c_str());
    else
        std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", w.program.c_str(),
                     shown.c_str(), cause.c_str());
}

// The next CGA monitor. A window (not full screen) keeps its height and
// takes the width of the screens it now shows.
void next_monitor(Window &w, sim::Machine &machine) {
    size_t before = sim::shown_monitors(machine, w.options.monitors.cga).size();
    w.options.monitors.cga = sim::next_monitor(w.options.monitors.cga);
    size_t after = sim::shown_monitors(machine, w.options.monitors.cga).size();
    bool full = sdl().SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN;
    if (after != before && !full) {
        int width = 0, height = 0;
        sdl().SDL_GetWindowSize(w.window, &width, &height);
        sdl().SDL_SetWindowSize(w.window, width_for(static_cast<int>(after), height), height);
    }
    update_title(w, machine);
}

void toggle_full_screen(Window &w) {
    bool full = sdl().SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN;
    sdl().SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Carries out a window key; false for a key that belongs to the program.
// A window key held down acts once, not at the keyboard's repeat rate.
bool window_key(Window &w, sim::Machine &machine, const HostKeyPress &press, bool repeat) {
    WindowCommand command = window_command(press);
    if (command != WindowCommand::None && repeat)
        return true;
    switch (command) {
    case WindowCommand::Screenshot:
        take_screenshot(w, machine);
        return true;
    case WindowCommand::ToggleFullScreen:
        toggle_full_screen(w);
        return true;
    case WindowCommand::NextMonitor:
        next_monitor(w, machine);
        return true;
    case WindowCommand::Record:
        toggle_window_recording(machine, w.program, w.options.monitors);
        return true;
    case WindowCommand::None:
        break;
    }
    return false;
}

// The machine's key wait: show the monitors and keep time until a key or
// the window's close.
void wait_for_key(const std::shared_ptr<Window> &w, sim::Machine &machine) {
    if (!w || w->closed)
        return;
    uint64_t last_frame_at = sdl().SDL_GetTicks64();
    for (;;) {
        SDL_Event e;
        while (sdl().SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                w->closed = true;
                return;
            }
            HostKeyPress press;
            if (e.type == SDL_KEYDOWN && host_key(e.key.keysym, press) &&
                !window_key(*w, machine, press, e.key.repeat != 0)) {
                std::vector<uint8_t> bytes = console_bytes(press);
                if (!bytes.empty()) {
                    machine.keyboard().push_bytes(bytes);
                    return;
                }
            }
        }
        update_title(*w, machine);
        present(*w, machine);
        uint64_t now = sdl().SDL_GetTicks64();
        uint64_t due = last_frame_at + kFrameMs;
        if (now < due)
            sdl().SDL_Delay(static_cast<uint32_t>(due - now));
        uint64_t elapsed = sdl().SDL_GetTicks64() - last_frame_at;
        uint32_t frames = static_cast<uint32_t>(std::max<uint64_t>(1, elapsed / kFrameMs));
        machine.advance_frames(frames);
        last_frame_at += static_cast<uint64_t>(frames) * kFrameMs;
    }
}

} // namespace

bool window_available() {
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland))
        return false;
    ignore_display_library_leaks();
    if (!sdl_library() || sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const char *driver = sdl().SDL_GetCurrentVideoDriver();
    bool real =
        driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

void attach_window(sim::Machine &machine, const char *program, const WindowOptions &options) {
    ignore_display_library_leaks();
    detach_window();
    auto w = std::make_shared<Window>();
    w->program = program ? program : "";
    w->options = options;
    g_window = w;
    machine.keyboard().wait_hook = [w, &machine] { wait_for_key(w, machine); };
    if (!w->video_started) {
        w->close(); // the key waits find no window and end the run
        return;
    }
    int monitors = static_cast<int>(sim::shown_monitors(machine, w->options.monitors.cga).size());
    int width = width_for(monitors, kInitialHeight);
    w->title = format_title(w->program, screen_facts(machine, w->options.monitors.cga));
    w->window = sdl().SDL_CreateWindow(w->title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, width, kInitialHeight,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window)
        w->renderer = sdl().SDL_CreateRenderer(w->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!w->renderer && w->window)
        w->renderer = sdl().SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (w->renderer)
        present(*w, machine);
    else
        w->close();
}

void detach_window() {
    stop_window_recording();
    if (g_window)
        g_window->close();
    g_window.reset();
}

#else

bool window_available() {
    return false;
}
void attach_window(sim::Machine &, const char *, const WindowOptions &) {}
void detach_window() {}

#endif

} // namespace frontend
