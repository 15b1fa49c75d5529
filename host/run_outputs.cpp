#include "host/run_outputs.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frontend {
namespace {

constexpr int kCaughtSignals[] = {SIGTERM, SIGHUP, SIGINT};
// A write to a closed pipe, or past `ulimit -f`, fails with EPIPE or EFBIG
// instead of ending the process with the temporary files left behind.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// A temporary file as the signal handler removes it: by its name in a folder
// held open (AT_FDCWD for a path as given).
struct TempFile {
    int folder;
    std::string name;
};

// What the signal handler reads: the temporary files of the run and of the
// window, changed only with the caught signals blocked.
std::vector<TempFile> g_temp_files;
char g_messages[3][200];

struct sigaction g_saved_caught[3];
struct sigaction g_saved_ignored[2];
bool g_signals_caught = false;

const char *signal_name(int number) {
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "SIGINT";
    }
}

void remove_listed() {
    for (const TempFile &temp : g_temp_files)
        unlinkat(temp.folder, temp.name.c_str(), 0);
}

extern "C" void end_by_signal(int number) {
    remove_listed();
    for (size_t k = 0; k < 3; ++k)
        if (kCaughtSignals[k] == number) {
            ssize_t ignored = write(STDERR_FILENO, g_messages[k], std::strlen(g_messages[k]));
            (void)ignored;
        }
    _exit(128 + number);
}

sigset_t caught_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kCaughtSignals)
        sigaddset(&set, number);
    return set;
}

// The caught signals held back while the list of temporary files changes,
// or while the outputs go into place.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set = caught_set();
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

    // Whether one of them came meanwhile (it is delivered once they are let go).
    static bool one_waiting() {
        sigset_t pending;
        sigpending(&pending);
        for (int number : kCaughtSignals)
            if (sigismember(&pending, number))
                return true;
        return false;
    }

  private:
    sigset_t saved_;
};

void forget(int folder, const std::string &name) {
    for (size_t k = 0; k < g_temp_files.size(); ++k)
        if (g_temp_files[k].folder == folder && g_temp_files[k].name == name) {
            g_temp_files.erase(g_temp_files.begin() + static_cast<long>(k));
            return;
        }
}

std::string folder_of(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    return path.substr(0, slash + 1);
}

std::string failure(const NamedPath &output, int error) {
    return "cannot write " + shown_output(output) + " (" + output.named_by +
           "): " + std::strerror(error);
}

// Standard output, a character device or a FIFO: written in place.
bool is_stream(const NamedPath &output) {
    struct stat info {};
    return output.standard_output || (stat(output.path.c_str(), &info) == 0 &&
                                      (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)));
}

std::string unique_name(const char *ending) {
    static std::atomic<unsigned> counter{0};
    return ".tavir-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ending;
}

// A file that an output replaces, kept under another name in its folder until
// the run's outputs are all in place, so that a failure can put it back.
struct Replaced {
    std::string place, kept; // kept: empty when nothing was there
    bool linked = false;     // kept is a second name of the file, not the file moved aside
};

bool keep_aside(const std::string &place, Replaced &replaced) {
    replaced.place = place;
    struct stat info {};
    if (lstat(place.c_str(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode)) { // made meanwhile: never moved aside
        errno = EISDIR;
        return false;
    }
    replaced.kept = folder_of(place) + unique_name(".old");
    replaced.linked = link(place.c_str(), replaced.kept.c_str()) == 0;
    if (replaced.linked || std::rename(place.c_str(), replaced.kept.c_str()) == 0)
        return true;
    replaced.kept.clear();
    return false;
}

// Takes back what the renames did, the last first.
void put_back(std::vector<Replaced> &replaced) {
    for (size_t k = replaced.size(); k-- > 0;) {
        const Replaced &r = replaced[k];
        if (r.kept.empty())
            unlink(r.place.c_str());
        else
            std::rename(r.kept.c_str(), r.place.c_str());
    }
    replaced.clear();
}

} // namespace

void track_temp_file(const std::string &path) {
    SignalsHeld held;
    g_temp_files.push_back({AT_FDCWD, path});
}

void forget_temp_file(const std::string &path) {
    SignalsHeld held;
    forget(AT_FDCWD, path);
}

void remove_temp_files() {
    SignalsHeld held;
    remove_listed();
    g_temp_files.clear();
}

bool write_all(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

std::string write_file_whole(const std::string &path, const std::string &contents) {
    std::string temp = folder_of(path) + unique_name("-window.tmp");
    track_temp_file(temp);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0 && write_all(fd, contents.data(), contents.size());
    int error = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok)
        unlink(temp.c_str());
    forget_temp_file(temp);
    return ok ? "" : std::strerror(error);
}

RunOutputs::RunOutputs(const char *program_name) {
    for (size_t k = 0; k < 3; ++k)
        std::snprintf(g_messages[k], sizeof g_messages[k], "%s: ended by %s; no output written\n",
                      program_name, signal_name(kCaughtSignals[k]));
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    action.sa_mask = caught_set();
    for (size_t k = 0; k < 3; ++k)
        sigaction(kCaughtSignals[k], &action, &g_saved_caught[k]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t k = 0; k < 2; ++k)
        sigaction(kIgnoredSignals[k], &ignore, &g_saved_ignored[k]);
    g_signals_caught = true;
}

void RunOutputs::release_signals() {
    if (!g_signals_caught)
        return;
    for (size_t k = 0; k < 3; ++k)
        sigaction(kCaughtSignals[k], &g_saved_caught[k], nullptr);
    for (size_t k = 0; k < 2; ++k)
        sigaction(kIgnoredSignals[k], &g_saved_ignored[k], nullptr);
    g_signals_caught = false;
}

RunOutputs::~RunOutputs() {
    discard();
    release_signals();
}

int RunOutputs::reserve(const NamedPath &output, std::string &reason) {
    if (is_stream(output)) {
        outputs_.push_back({output, -1, "", output.path, "", false});
        return static_cast<int>(outputs_.size() - 1);
    }
    std::string place = followed_path(output.path);
    std::string folder_path = folder_of(place);
    int folder =
        open(folder_path.empty() ? "." : folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reason = failure(output, errno);
        return -1;
    }
    SignalsHeld held;
    g_temp_files.reserve(g_temp_files.size() + 1);
    outputs_.reserve(outputs_.size() + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = unique_name(".tmp");
        int fd = openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            reason = failure(output, errno);
            close(folder);
            return -1;
        }
        close(fd);
        g_temp_files.push_back({folder, temp});
        outputs_.push_back({output, folder, temp, place, "", false});
        return static_cast<int>(outputs_.size() - 1);
    }
    close(folder);
    reason = failure(output, EEXIST);
    return -1;
}

std::string RunOutputs::write(int index, const std::string &contents) {
    return put(index, contents, O_TRUNC);
}

std::string RunOutputs::append(int index, const std::string &bytes) {
    return put(index, bytes, O_APPEND);
}

// A stream's bytes are held until commit; a file's go into its temporary
// file, truncated first (O_TRUNC) or added to the end (O_APPEND).
std::string RunOutputs::put(int index, const std::string &bytes, int mode) {
    Output &output = outputs_.at(static_cast<size_t>(index));
    if (output.temp.empty()) {
        if (mode == O_TRUNC)
            output.held.clear();
        output.held += bytes;
        output.written = true;
        return "";
    }
    int fd = openat(output.folder, output.temp.c_str(), O_WRONLY | mode | O_CLOEXEC);
    if (fd < 0)
        return failure(output.named, errno);
    bool ok = write_all(fd, bytes.data(), bytes.size());
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        return failure(output.named, error);
    output.written = true;
    return "";
}

std::string RunOutputs::commit() {
    // What is written in place cannot be taken back: it goes first, so that
    // its failure leaves no file. A signal meanwhile (a FIFO nobody reads)
    // ends the run at once.
    std::string reason = write_streams();
    if (reason.empty()) {
        SignalsHeld held;
        reason = place_files();
        if (reason.empty()) {
            for (const Output &output : outputs_) {
                if (!output.written && !output.temp.empty()) // never reached: no file
                    unlinkat(output.folder, output.temp.c_str(), 0);
                if (output.folder >= 0)
                    close(output.folder);
            }
            outputs_.clear();
            g_temp_files.clear();
            // A signal from here on ends the process as it would have
            // without the run: the outputs are complete.
            release_signals();
            return "";
        }
    }
    discard();
    return reason;
}

// Renames the files written into place. On a failure, or when a caught
// signal came while they went, what was placed is taken back and what was
// replaced put back; a waiting signal then ends the run.
std::string RunOutputs::place_files() {
    std::vector<Replaced> replaced;
    std::string reason;
    for (const Output &output : outputs_) {
        if (!output.written || output.temp.empty())
            continue;
        Replaced r;
        if (!keep_aside(output.place, r)) {
            reason = failure(output.named, errno);
            break;
        }
        if (renameat(output.folder, output.temp.c_str(), AT_FDCWD, output.place.c_str()) != 0) {
            reason = failure(output.named, errno);
            if (!r.kept.empty() && !r.linked)
                std::rename(r.kept.c_str(), r.place.c_str());
            else if (!r.kept.empty())
                unlink(r.kept.c_str());
            break;
        }
        replaced.push_back(r);
    }
    if (reason.empty() && SignalsHeld::one_waiting())
        reason = "ended by a signal";
    if (!reason.empty()) {
        put_back(replaced);
        return reason;
    }
    for (const Replaced &r : replaced)
        if (!r.kept.empty())
            unlink(r.kept.c_str());
    return "";
}

std::string RunOutputs::write_streams() {
    for (const Output &output : outputs_) {
        if (!output.written || !output.temp.empty())
            continue;
        int fd = output.named.standard_output
                     ? STDOUT_FILENO
                     : open(output.named.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return failure(output.named, errno);
        bool ok = write_all(fd, output.held.data(), output.held.size());
        int error = errno;
        if (fd != STDOUT_FILENO && close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok)
            return failure(output.named, error);
    }
    return "";
}

void RunOutputs::discard() {
    SignalsHeld held;
    for (const Output &output : outputs_) {
        if (output.temp.empty())
            continue;
        unlinkat(output.folder, output.temp.c_str(), 0);
        forget(output.folder, output.temp);
        close(output.folder);
    }
    outputs_.clear();
}

} // namespace frontend
