// The SDL2 window of the host front end.
#include "sim/frontend/window.h"

#include <cstring>

#include "sim/keyboard/scan_codes.h"
#include <string>

#ifdef TAVIR_HAVE_SDL2
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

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

constexpr int kGap = 8;             // black gap between two monitors, in window pixels
constexpr int kInitialHeight = 540; // each monitor 720x540 at first
constexpr uint32_t kFrameMs = 1000 / 60;

// Stops SDL's video, and SDL itself when nothing else of it runs, so that
// its helpers (the D-Bus connection) are given back too.
void stop_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

struct Window {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    std::vector<SDL_Texture *> textures;
    std::vector<std::pair<int, int>> texture_sizes;
    bool closed = false;

    Window() { video_started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    ~Window() { close(); }

    // Gives everything back to SDL; the key waits then find the window closed.
    void close() {
        closed = true;
        for (SDL_Texture *t : textures)
            SDL_DestroyTexture(t);
        textures.clear();
        texture_sizes.clear();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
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

SDL_Texture *texture_for(Window &w, size_t i, const sim::Picture &p) {
    if (w.textures.size() <= i) {
        w.textures.resize(i + 1, nullptr);
        w.texture_sizes.resize(i + 1, {0, 0});
    }
    if (!w.textures[i] || w.texture_sizes[i] != std::make_pair(p.width, p.height)) {
        if (w.textures[i])
            SDL_DestroyTexture(w.textures[i]);
        w.textures[i] = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB24,
                                          SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
        w.texture_sizes[i] = {p.width, p.height};
    }
    return w.textures[i];
}

// Draws every monitor on a 4:3 screen of the same height, side by side and
// centred in the window.
void present(Window &w, const sim::Machine &machine) {
    std::vector<sim::Picture> pictures = sim::render_monitors(machine);
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    int n = static_cast<int>(pictures.size());
    if (n > 0) {
        double usable = std::max(1, out_w - (n - 1) * kGap);
        int h = static_cast<int>(std::min<double>(out_h, usable / n / sim::kMonitorAspect));
        int mw = static_cast<int>(h * sim::kMonitorAspect);
        int x = (out_w - (n * mw + (n - 1) * kGap)) / 2;
        int y = (out_h - h) / 2;
        for (int i = 0; i < n; ++i) {
            const sim::Picture &p = pictures[i];
            if (SDL_Texture *t = texture_for(w, i, p)) {
                SDL_UpdateTexture(t, nullptr, p.rgb.data(), p.width * 3);
                SDL_Rect dst{x + i * (mw + kGap), y, mw, h};
                SDL_RenderCopy(w.renderer, t, nullptr, &dst);
            }
        }
    }
    SDL_RenderPresent(w.renderer);
}

// The machine's key wait: show the monitors and keep time until a key or
// the window's close.
void wait_for_key(const std::shared_ptr<Window> &w, sim::Machine &machine) {
    if (!w || w->closed)
        return;
    uint64_t last_frame_at = SDL_GetTicks64();
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                w->closed = true;
                return;
            }
            HostKeyPress press;
            if (e.type == SDL_KEYDOWN && host_key(e.key.keysym, press)) {
                std::vector<uint8_t> bytes = console_bytes(press);
                if (!bytes.empty()) {
                    machine.keyboard().push_bytes(bytes);
                    return;
                }
            }
        }
        present(*w, machine);
        uint64_t now = SDL_GetTicks64();
        uint64_t due = last_frame_at + kFrameMs;
        if (now < due)
            SDL_Delay(static_cast<uint32_t>(due - now));
        uint64_t elapsed = SDL_GetTicks64() - last_frame_at;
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const char *driver = SDL_GetCurrentVideoDriver();
    bool real =
        driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

void attach_window(sim::Machine &machine, const char *title) {
    ignore_display_library_leaks();
    detach_window();
    auto w = std::make_shared<Window>();
    g_window = w;
    machine.keyboard().wait_hook = [w, &machine] { wait_for_key(w, machine); };
    if (!w->video_started) {
        w->close(); // the key waits find no window and end the run
        return;
    }
    int monitors = static_cast<int>(sim::render_monitors(machine).size());
    monitors = std::max(1, monitors);
    int width =
        monitors * static_cast<int>(kInitialHeight * sim::kMonitorAspect) + (monitors - 1) * kGap;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    w->window =
        SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         kInitialHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window)
        w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!w->renderer && w->window)
        w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (w->renderer)
        present(*w, machine);
    else
        w->close();
}

void detach_window() {
    if (g_window)
        g_window->close();
    g_window.reset();
}

#else

bool window_available() {
    return false;
}
void attach_window(sim::Machine &, const char *) {}
void detach_window() {}

#endif

} // namespace frontend
