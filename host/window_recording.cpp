#include "host/window_recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <unistd.h>
#include <utility>

#include "host/formatted.h"
#include "host/recorder.h"
#include "host/run_outputs.h"
#include "host/window_commands.h"
#include "sim/display.h"

namespace frontend {
namespace {

// A write of the recording failed, with errno's cause.
struct WriteFailed {
    int error;
};

bool path_exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string absolute(const std::string &name) {
    std::error_code error;
    std::string full = std::filesystem::absolute(name, error).string();
    return error ? name : full;
}

struct Recording {
    sim::Machine *machine = nullptr;
    std::string program, name, temp;
    PictureShape shape = PictureShape::Monitor;
    int fd = -1;
    int observer = 0;
    uint64_t start_ns = 0;
    std::unique_ptr<ScreenRecorder> recorder;

    ~Recording() {
        if (machine && observer)
            machine->remove_frame_observer(observer);
        if (fd >= 0)
            close(fd);
    }
};

std::unique_ptr<Recording> g_recording;
std::string g_news;

// A line on standard error, kept for the window to show too.
void tell(const std::string &program, const std::string &news) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), news.c_str());
    g_news = news;
}

// Ends the recording without a file, saying why.
void abandon(const std::string &cause) {
    std::unique_ptr<Recording> recording = std::move(g_recording);
    if (recording->fd >= 0)
        close(recording->fd);
    recording->fd = -1;
    unlink(recording->temp.c_str());
    forget_temp_file(recording->temp);
    tell(recording->program,
         "cannot write the recording " + absolute(recording->name) + ": " + cause);
}

void capture() {
    try {
        g_recording->recorder->capture();
    } catch (const WriteFailed &failed) {
        abandon(std::strerror(failed.error));
    } catch (const std::bad_alloc &) {
        abandon("out of memory");
    }
}

void start(sim::Machine &machine, const std::string &program, const sim::MonitorOptions &monitors,
           PictureShape shape) {
    auto recording = std::make_unique<Recording>();
    recording->program = program;
    recording->shape = shape;
    recording->name = next_recording_name(program, path_exists);
    recording->temp =
        in_window_files_folder(".tavir-" + std::to_string(getpid()) + "-recording.tmp");
    track_temp_file(recording->temp); // a signal ending the run removes it
    recording->fd = open(recording->temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (recording->fd < 0) {
        forget_temp_file(recording->temp);
        std::string folder = in_window_files_folder("");
        tell(program, "cannot start a recording in " +
                          (folder.empty() ? std::string("the current folder") : folder) + ": " +
                          std::strerror(errno));
        return;
    }
    int fd = recording->fd;
    try {
        recording->recorder = std::make_unique<ScreenRecorder>(
            machine, monitors, shape, [fd](const std::string &bytes) {
                if (!write_all(fd, bytes.data(), bytes.size()))
                    throw WriteFailed{errno};
            });
    } catch (const std::bad_alloc &) {
        close(fd);
        unlink(recording->temp.c_str());
        forget_temp_file(recording->temp);
        tell(program, "cannot start a recording: out of memory");
        return;
    }
    recording->machine = &machine;
    recording->observer = machine.add_frame_observer(capture);
    g_recording = std::move(recording);
    g_recording->start_ns = machine.now_ns();
    tell(program, "recording to " + absolute(g_recording->name) + " (Ctrl+F6 stops)");
}

} // namespace

std::string next_recording_name(const std::string &program,
                                bool (*exists)(const std::string &path)) {
    return next_numbered_name(program, ".gif", exists);
}

void toggle_window_recording(sim::Machine &machine, const std::string &program,
                             const sim::MonitorOptions &monitors, PictureShape shape) {
    if (g_recording)
        stop_window_recording();
    else
        start(machine, program, monitors, shape);
}

void window_recording_follow(sim::Machine &machine, const sim::MonitorOptions &monitors) {
    if (!g_recording)
        return;
    // Where no CGA is shown its monitor changes nothing in the picture.
    if (monitors.cga == g_recording->recorder->monitors().cga ||
        !sim::has_composite_output(machine)) {
        g_recording->recorder->set_monitors(monitors);
        return;
    }
    std::string program = g_recording->program;
    PictureShape shape = g_recording->shape;
    stop_window_recording();
    start(machine, program, monitors, shape);
}

void stop_window_recording() {
    if (!g_recording)
        return;
    Recording &recording = *g_recording;
    recording.machine->remove_frame_observer(recording.observer);
    recording.observer = 0;
    try {
        recording.recorder->finish();
    } catch (const WriteFailed &failed) {
        abandon(std::strerror(failed.error));
        return;
    } catch (const std::bad_alloc &) {
        abandon("out of memory");
        return;
    }
    int fd = recording.fd;
    recording.fd = -1;
    if (close(fd) != 0) {
        abandon(std::strerror(errno));
        return;
    }
    // A file of that name made meanwhile is not replaced.
    if (path_exists(recording.name))
        recording.name = next_recording_name(recording.program, path_exists);
    if (std::rename(recording.temp.c_str(), recording.name.c_str()) != 0) {
        abandon(std::strerror(errno));
        return;
    }
    forget_temp_file(recording.temp);
    tell(recording.program, "recording written to " + absolute(recording.name) + ": " +
                                counted(recording.recorder->gif_frames(), "frame") +
                                formatted(", %.1f s", recording.recorder->seconds()));
    g_recording.reset();
}

bool window_recording_running() {
    return g_recording != nullptr;
}

double window_recording_seconds() {
    if (!g_recording)
        return -1;
    return double(g_recording->machine->now_ns() - g_recording->start_ns) / 1e9;
}

std::string take_window_recording_news() {
    return std::exchange(g_news, std::string());
}

} // namespace frontend
